/*
 * Steps through the key-ordered entries of one database block held in memory, where an entry can
 * leave out the start of its key that it shares with the key before. The constructor finds the
 * restart offsets at the block's end; a seek sets next_ to one of them, and readNext decodes from
 * there, building on key_. Position restartsOffset_ means no entry; a malformed block also sets
 * error_, which stops later seeks.
 */
#include "database/Block.h"

#include "database/InternalKey.h"
#include "platform/Errors.h"

namespace database {

Block::Block(Bytes contents) : contents_(std::move(contents)) {
  if (contents_.size() < 4) {
    fail();
    return;
  }
  restarts_ = fixed32At(contents_.data() + contents_.size() - 4);
  const std::size_t mostRestarts = (contents_.size() - 4) / 4;
  if (restarts_ > mostRestarts) {
    fail();
    return;
  }
  // With 40 bytes and 2 restarts this is 40 - 3 * 4 = 28: entries fill bytes 0 to 27, offsets 28
  // to 35, and the count the last 4.
  restartsOffset_ = contents_.size() - (std::size_t{restarts_} + 1) * 4;
  current_ = next_ = restartsOffset_;  // at no entry until a seek
}

void Block::fail() {
  error_ = platform::kNotADatabase;
  current_ = next_ = restartsOffset_;
  key_.clear();
  value_ = {};
}

bool Block::headAt(std::size_t offset, EntryHead& head) const {
  if (offset >= restartsOffset_) {
    return false;
  }
  ByteReader reader(ByteSpan(contents_).subspan(offset, restartsOffset_ - offset));
  const std::optional<std::uint32_t> shared = reader.varint32();
  const std::optional<std::uint32_t> unshared = shared ? reader.varint32() : std::nullopt;
  const std::optional<std::uint32_t> valueLength = unshared ? reader.varint32() : std::nullopt;
  // Added in 64 bits, since two 32-bit lengths could wrap to a small sum and pass.
  if (!valueLength || reader.left() < std::uint64_t{*unshared} + *valueLength) {
    return false;
  }
  head = {*shared, *unshared, *valueLength, restartsOffset_ - reader.left()};
  return true;
}

std::size_t Block::restartPoint(std::uint32_t index) const {
  return fixed32At(contents_.data() + restartsOffset_ + std::size_t{index} * 4);
}

void Block::seekToRestartPoint(std::uint32_t index) {
  key_.clear();
  next_ = restartPoint(index);
}

bool Block::readNext() {
  current_ = next_;
  if (current_ >= restartsOffset_) {
    current_ = next_ = restartsOffset_;
    return false;
  }
  EntryHead head{};
  // Sharing more than the previous key holds would make resize pad the key with zeros.
  if (!headAt(current_, head) || key_.size() < head.shared) {
    fail();
    return false;
  }
  key_.resize(head.shared);
  const std::uint8_t* delta = contents_.data() + head.keyDelta;
  key_.insert(key_.end(), delta, delta + head.unshared);
  value_ = ByteSpan(delta + head.unshared, head.valueLength);
  next_ = head.keyDelta + head.unshared + head.valueLength;
  return true;
}

void Block::seekToFirst() {
  if (error_ != 0 || restarts_ == 0) {
    return;
  }
  seekToRestartPoint(0);
  readNext();
}

void Block::next() {
  if (valid()) {
    readNext();
  }
}

void Block::seek(ByteSpan target) {
  if (error_ != 0 || restarts_ == 0) {
    return;
  }
  // The last restart point whose key is before target: the entry sought is at or after it.
  std::uint32_t left = 0;
  std::uint32_t right = restarts_ - 1;
  while (left < right) {
    // Rounds up: with left 0 and right 1, rounding down gives 0, and left = middle would loop
    // forever.
    const std::uint32_t middle = left + (right - left + 1) / 2;
    EntryHead head{};
    if (!headAt(restartPoint(middle), head) || head.shared != 0) {
      fail();
      return;
    }
    const ByteSpan middleKey(contents_.data() + head.keyDelta, head.unshared);
    if (compareInternalKeys(middleKey, target) < 0) {
      left = middle;
    } else {
      right = middle - 1;
    }
  }
  seekToRestartPoint(left);
  // When every key is before target, this ends at no entry.
  while (readNext()) {
    if (compareInternalKeys(key_, target) >= 0) {
      return;
    }
  }
}

}  // namespace database
