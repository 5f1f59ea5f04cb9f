/*
 * Reads write batches out of log records that arrive in pieces of any size, and builds the one-put
 * batch for writing. A state machine keeps its place between calls of take, so a header, length,
 * key or value may be split anywhere. Entries the filter wants wait in pending_ until finish moves
 * them to found_, while abandon discards them. The filter is asked as soon as a key's length is
 * known, so unwanted keys and values are counted past without being copied.
 */
#include "database/WriteBatch.h"

#include <algorithm>
#include <limits>

namespace database {

namespace {

constexpr std::size_t kBatchHeaderSize = 12;
constexpr std::uint8_t kPutTag = 1;
constexpr std::uint8_t kDeleteTag = 0;
// Five groups of 7 bits give 35, enough for a 32-bit length.
constexpr int kVarint32Bytes = 5;
constexpr std::uint64_t kNoSequenceLeft = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool KeyFilter::matches(std::string_view key) const {
  switch (kind_) {
    case Kind::exact:
      return key == text_;
    case Kind::prefix:
      return key.substr(0, text_.size()) == text_;
    case Kind::nothing:
      break;
  }
  return false;
}

// Tells from a key's first bytes and full length whether it can still match; given the whole key,
// it agrees with matches. For the prefix "player", a key of length 3 fails at once, while one of
// length 10 passes at "pl" and fails at "pq".
bool KeyFilter::couldMatch(std::string_view start, std::size_t length) const {
  const std::string_view text = text_;
  switch (kind_) {
    case Kind::exact:
      return length == text.size() && text.substr(0, start.size()) == start;
    case Kind::prefix:
      return length >= text.size() && text.substr(0, start.size()) == start.substr(0, text.size());
    case Kind::nothing:
      break;
  }
  return false;
}

// Clears only what belongs to one record; found_ and highestSequence_ build up over the whole log.
void BatchScanner::start() {
  state_ = State::header;
  header_.clear();
  entries_ = 0;
  pending_.clear();
}

void BatchScanner::abandon() {
  start();
}

// Each pass uses up at least one byte or returns, because zero lengths are dealt with in
// takeLengthByte and never wait here.
void BatchScanner::take(ByteSpan bytes) {
  while (!bytes.empty()) {
    switch (state_) {
      case State::header:
        takeHeaderBytes(bytes);
        break;
      case State::type:
        takeType(bytes[0]);
        bytes = bytes.subspan(1);
        break;
      case State::keyLength:
      case State::valueLength:
        takeLengthByte(bytes[0]);
        bytes = bytes.subspan(1);
        break;
      case State::key:
        takeKeyBytes(bytes);
        break;
      case State::value:
        takeValueBytes(bytes);
        break;
      case State::broken:
        return;
    }
  }
}

void BatchScanner::takeHeaderBytes(ByteSpan& bytes) {
  const std::size_t taken = std::min(bytes.size(), kBatchHeaderSize - header_.size());
  putBytes(header_, bytes.first(taken));
  bytes = bytes.subspan(taken);
  if (header_.size() == kBatchHeaderSize) {
    sequence_ = fixed64At(header_.data());
    count_ = fixed32At(header_.data() + 8);
    state_ = State::type;
  }
}

void BatchScanner::takeType(std::uint8_t byte) {
  if (byte != kPutTag && byte != kDeleteTag) {
    state_ = State::broken;  // a type LevelDB does not know ends its reading of the batch
    return;
  }
  deletion_ = byte == kDeleteTag;
  length_ = 0;
  lengthBytes_ = 0;
  state_ = State::keyLength;
}

void BatchScanner::takeLengthByte(std::uint8_t byte) {
  // The low 7 bits come first: the bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
  length_ |= std::uint32_t{byte & 0x7fu} << (7 * lengthBytes_);
  ++lengthBytes_;
  if ((byte & 0x80u) != 0) {
    if (lengthBytes_ == kVarint32Bytes) {
      state_ = State::broken;
    }
    return;
  }
  lengthBytes_ = 0;
  if (state_ == State::keyLength) {
    keyLength_ = length_;
    key_.clear();
    value_.clear();
    // With no key bytes yet, the length alone can rule the key out.
    wanted_ = filter_.couldMatch({}, keyLength_);
    state_ = State::key;
  } else {
    state_ = State::value;
  }
  // The loop in take runs only while bytes remain, so an empty value at the very end of a record
  // would otherwise leave its entry unfinished.
  if (length_ == 0) {
    // Nothing to wait for: the key or value is already whole.
    ByteSpan none;
    state_ == State::key ? takeKeyBytes(none) : takeValueBytes(none);
  }
}

void BatchScanner::takeKeyBytes(ByteSpan& bytes) {
  const std::size_t taken = std::min<std::size_t>(bytes.size(), length_);
  if (wanted_) {
    key_.append(asText(bytes.first(taken)));
    // Once this turns false it stays so for the rest of the entry, and the remaining bytes are
    // only counted off.
    wanted_ = filter_.couldMatch(key_, keyLength_);
  }
  bytes = bytes.subspan(taken);
  length_ -= static_cast<std::uint32_t>(taken);
  if (length_ > 0) {
    return;
  }
  if (deletion_) {
    endEntry();
  } else {
    length_ = 0;
    state_ = State::valueLength;
  }
}

void BatchScanner::takeValueBytes(ByteSpan& bytes) {
  const std::size_t taken = std::min<std::size_t>(bytes.size(), length_);
  if (wanted_) {
    putBytes(value_, bytes.first(taken));
  }
  bytes = bytes.subspan(taken);
  length_ -= static_cast<std::uint32_t>(taken);
  if (length_ == 0) {
    endEntry();
  }
}

void BatchScanner::endEntry() {
  if (wanted_) {
    // Unwanted entries also raise entries_, so the numbers stay right: in a batch starting at 100,
    // the third entry gets 102 even if the first two were passed over.
    pending_.push_back({key_, std::move(value_), sequence_ + entries_, deletion_});
    value_.clear();
  }
  ++entries_;
  state_ = State::type;
}

void BatchScanner::finish() {
  if (header_.size() == kBatchHeaderSize) {
    for (Entry& entry : pending_) {
      found_.push_back(std::move(entry));
    }
    // LevelDB counts the batch's sequence numbers by its count, whatever its entries are.
    if (sequence_ > 0 || count_ > 0) {
      const std::uint64_t more = count_ > 0 ? count_ - 1 : 0;
      // Sequence 100 with count 3 ends at 102, and with count 0 at 99. A sum that would overflow
      // is held at the largest number; the condition above keeps 0 - 1 from wrapping.
      const std::uint64_t last = count_ == 0                          ? sequence_ - 1
                                 : sequence_ > kNoSequenceLeft - more ? kNoSequenceLeft
                                                                      : sequence_ + more;
      highestSequence_ = std::max(highestSequence_.value_or(0), last);
    }
  }
  start();
}

// The fields follow the order in which BatchScanner reads them, with a count of 1, so the put
// takes the given sequence number itself.
Bytes batchPutting(std::uint64_t sequence, std::string_view key, ByteSpan value) {
  Bytes batch;
  putFixed64(batch, sequence);
  putFixed32(batch, 1);
  batch.push_back(kPutTag);
  putLengthPrefixed(batch, asBytes(key));
  putLengthPrefixed(batch, value);
  return batch;
}

}  // namespace database
