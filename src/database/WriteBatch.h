#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Entry.h"
#include "database/LogFormat.h"

// The records of a database's logs: write batches, each an 8-byte sequence number, a 4-byte
// count, then its entries: 1, a key and a value (a put), or 0 and a key (a deletion), keys and
// values each after a varint32 length. The entries take the sequence numbers from the batch's
// on, one each.
namespace database {

// Reads the batches of a log fragment by fragment, as they pass their checksums, and keeps of
// them only the entries the filter is after; a record counts only once it is whole. As LevelDB's
// replay does, a record shorter than a batch's header is dropped, and a batch that is damaged
// part way keeps the entries before the damage.
class BatchScanner : public LogRecordSink {
 public:
  explicit BatchScanner(KeyFilter filter) : filter_(std::move(filter)) {}

  void start() override;
  void take(ByteSpan fragment) override;
  void finish() override;
  void abandon() override;

  // The entries of whole records that the filter is after, in the order the log holds them.
  const std::vector<Entry>& found() const { return found_; }
  // The last sequence number of every whole batch, the highest of them; none before one.
  std::optional<std::uint64_t> highestSequence() const { return highestSequence_; }

 private:
  enum class State { header, type, keyLength, key, valueLength, value, broken };

  void takeHeaderBytes(ByteSpan& bytes);
  void takeType(std::uint8_t byte);
  void takeLengthByte(std::uint8_t byte);
  void takeKeyBytes(ByteSpan& bytes);
  void takeValueBytes(ByteSpan& bytes);
  void endEntry();

  KeyFilter filter_;
  std::vector<Entry> found_;
  std::optional<std::uint64_t> highestSequence_;

  // The record being read.
  State state_ = State::header;
  Bytes header_;
  std::uint64_t sequence_ = 0;
  std::uint32_t count_ = 0;
  std::uint64_t entries_ = 0;  // whole entries so far
  std::vector<Entry> pending_;
  // The entry being read.
  bool deletion_ = false;
  std::uint32_t length_ = 0;  // the varint being read, then the bytes of the key or value left
  int lengthBytes_ = 0;
  bool wanted_ = false;  // whether its key can still be one the filter is after
  std::string key_;
  std::uint32_t keyLength_ = 0;
  Bytes value_;
};

// The batch that puts value at key with this sequence number.
Bytes batchPutting(std::uint64_t sequence, std::string_view key, ByteSpan value);

}  // namespace database
