#pragma once

#include <cstddef>
#include <cstdint>

#include "database/Encoding.h"
#include "worldfile/FileOutcome.h"

// LevelDB's log format, of its MANIFEST and of its logs: 32 KiB blocks of records, each record
// a 7-byte header (masked CRC32C of its type byte and its bytes, its length in two bytes, its
// type) and its bytes. A record too long for what is left of a block goes on in the next ones
// as FIRST, MIDDLE..., LAST fragments; a block's last 6 bytes or fewer are zeros.
namespace database {

inline constexpr std::size_t kLogBlockSize = 32768;
inline constexpr std::size_t kLogHeaderSize = 7;

enum LogRecordType : std::uint8_t {
  kZeroType = 0,  // space LevelDB's writer reserved and never filled
  kFullType = 1,
  kFirstType = 2,
  kMiddleType = 3,
  kLastType = 4,
};

// What a reader of the log hands the records to, fragment by fragment as they pass their
// checksums, so that no record need be held whole.
class LogRecordSink {
 public:
  virtual ~LogRecordSink() = default;
  // A record starts; whatever an unfinished one before it gave is to be forgotten.
  virtual void start() = 0;
  virtual void take(ByteSpan fragment) = 0;
  // The record started is whole.
  virtual void finish() = 0;
  // The record started will not be whole: it is dropped.
  virtual void abandon() = 0;
};

// How reading a whole log went.
struct LogReading {
  // The first damage found, kChecksumMismatch or kNotADatabase, or 0. Damage is what LevelDB's
  // reader reports: a record whose checksum does not match, a length that runs past its block,
  // a fragment out of order, a type it does not know. The records around it still reach the
  // sink. A file that ends inside a record is no damage: the writer stopped there.
  int firstDamage = 0;
};

// Reads the log of name one block at a time from the start, as LevelDB's reader does.
FileResult<LogReading> readLog(const std::string& name, LogRecordSink& sink);

// The log records of one record put in a new log file, as LevelDB's writer puts them there.
Bytes logFileHolding(ByteSpan record);

}  // namespace database
