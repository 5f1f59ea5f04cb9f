#pragma once

#include <cstdint>

#include "database/Encoding.h"

namespace database {

// One block of a table, unpacked, with a cursor over its entries in key order. Each entry holds
// three varint32s (the bytes its key shares with the key before, the bytes that follow them,
// the value's length), then those key bytes and the value. Every so often an entry shares no
// bytes (a restart point); the block ends with the offsets of those entries and their count,
// fixed32s, so a search can halve its way to the right one.
class Block {
 public:
  explicit Block(Bytes contents);

  // The cursor at the first entry whose key is at or after target in the order compare gives
  // (compareInternalKeys for every block of a table).
  void seek(ByteSpan target);
  void seekToFirst();
  void next();

  // Whether the cursor is at an entry: not past the last, and no damage met.
  bool valid() const { return current_ < restartsOffset_ && error_ == 0; }
  // kNotADatabase once the cursor met damage; then it is at no entry.
  int error() const { return error_; }
  ByteSpan key() const { return key_; }
  ByteSpan value() const { return value_; }

 private:
  struct EntryHead {
    std::uint32_t shared;
    std::uint32_t unshared;
    std::uint32_t valueLength;
    std::size_t keyDelta;  // where the key's own bytes start
  };
  bool headAt(std::size_t offset, EntryHead& head) const;
  std::size_t restartPoint(std::uint32_t index) const;
  void seekToRestartPoint(std::uint32_t index);
  // Reads the entry at next_; false past the last one or on damage.
  bool readNext();
  void fail();

  Bytes contents_;
  std::size_t restartsOffset_ = 0;  // where the restart array starts: the end of the entries
  std::uint32_t restarts_ = 0;
  std::size_t current_ = 0;  // the entry the cursor is at
  std::size_t next_ = 0;     // the entry after it
  Bytes key_;
  ByteSpan value_;
  int error_ = 0;
};

}  // namespace database
