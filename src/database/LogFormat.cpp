#include "database/LogFormat.h"

#include <algorithm>

#include "database/Crc32c.h"
#include "database/DatabaseFile.h"
#include "platform/Errors.h"

namespace database {

namespace {

// What reading one physical record gave, beside the record types.
enum class Physical { record, endOfFile, bad };

// The physical records of a log, one block in memory at a time.
class PhysicalReader {
 public:
  explicit PhysicalReader(const DatabaseFile& file) : file_(file), block_(kLogBlockSize) {}

  // The next physical record, its type and bytes; bad for a record dropped (reporting damage
  // where LevelDB reports it).
  FileResult<Physical> next(std::uint8_t& type, ByteSpan& bytes) {
    for (;;) {
      if (left() < kLogHeaderSize) {
        if (endOfFile_) {
          // A header cut off by the end of the file: the writer died writing it.
          return Physical::endOfFile;
        }
        if (FileOutcome read = readBlock(); !read.ok()) {
          return read.failure();
        }
        continue;
      }
      const std::uint8_t* header = block_.data() + at_;
      const std::size_t length = std::size_t{header[4]} | std::size_t{header[5]} << 8;
      type = header[6];
      if (kLogHeaderSize + length > left()) {
        at_ = filled_;
        if (endOfFile_) {
          return Physical::endOfFile;  // the writer died before the record's end
        }
        damage(platform::kNotADatabase);
        return Physical::bad;
      }
      if (type == kZeroType && length == 0) {
        at_ = filled_;  // preallocated space, not damage
        return Physical::bad;
      }
      const std::uint32_t expected = unmaskCrc(fixed32At(header));
      if (crc32c(ByteSpan(header + 6, 1 + length)) != expected) {
        // The length itself may be what is damaged: the rest of the block is not trusted.
        at_ = filled_;
        damage(platform::kChecksumMismatch);
        return Physical::bad;
      }
      bytes = ByteSpan(header + kLogHeaderSize, length);
      at_ += kLogHeaderSize + length;
      return Physical::record;
    }
  }

  void damage(int error) {
    if (firstDamage_ == 0) {
      firstDamage_ = error;
    }
  }
  int firstDamage() const { return firstDamage_; }

 private:
  std::size_t left() const { return filled_ - at_; }

  FileOutcome readBlock() {
    FileResult<std::size_t> got = file_.readSome(offset_, block_);
    if (!got.ok()) {
      return got.failure();
    }
    offset_ += got.value();
    filled_ = got.value();
    at_ = 0;
    endOfFile_ = got.value() < kLogBlockSize;
    return FileOutcome();
  }

  const DatabaseFile& file_;
  Bytes block_;
  std::uint64_t offset_ = 0;  // of the next block in the file
  std::size_t filled_ = 0;    // bytes of block_ read
  std::size_t at_ = 0;        // the next header in block_
  bool endOfFile_ = false;
  int firstDamage_ = 0;
};

}  // namespace

FileResult<LogReading> readLog(const std::string& name, LogRecordSink& sink) {
  FileResult<DatabaseFile> file = DatabaseFile::open(name);
  if (!file.ok()) {
    return file.failure();
  }
  PhysicalReader reader(file.value());
  bool inRecord = false;
  std::size_t taken = 0;  // bytes of the record started
  for (;;) {
    std::uint8_t type = 0;
    ByteSpan bytes;
    FileResult<Physical> physical = reader.next(type, bytes);
    if (!physical.ok()) {
      return physical.failure();
    }
    if (physical.value() == Physical::endOfFile) {
      if (inRecord) {
        sink.abandon();  // the writer died between two fragments: no damage
      }
      return LogReading{reader.firstDamage()};
    }
    if (physical.value() == Physical::bad) {
      if (inRecord) {
        reader.damage(platform::kNotADatabase);
        sink.abandon();
        inRecord = false;
      }
      continue;
    }
    switch (type) {
      case kFullType:
      case kFirstType:
        if (inRecord) {
          if (taken > 0) {
            reader.damage(platform::kNotADatabase);  // the record before had no end
          }
          sink.abandon();
        }
        sink.start();
        sink.take(bytes);
        taken = bytes.size();
        if (type == kFullType) {
          sink.finish();
        }
        inRecord = type == kFirstType;
        break;
      case kMiddleType:
      case kLastType:
        if (!inRecord) {
          reader.damage(platform::kNotADatabase);  // no start to go on from
          break;
        }
        sink.take(bytes);
        taken += bytes.size();
        if (type == kLastType) {
          sink.finish();
          inRecord = false;
        }
        break;
      default:
        reader.damage(platform::kNotADatabase);
        if (inRecord) {
          sink.abandon();
          inRecord = false;
        }
        break;
    }
  }
}

Bytes logFileHolding(ByteSpan record) {
  Bytes file;
  std::size_t blockOffset = 0;
  bool first = true;
  do {
    const std::size_t leftover = kLogBlockSize - blockOffset;
    if (leftover < kLogHeaderSize) {
      file.insert(file.end(), leftover, 0);
      blockOffset = 0;
    }
    const std::size_t room = kLogBlockSize - blockOffset - kLogHeaderSize;
    const std::size_t length = std::min(record.size(), room);
    const bool last = length == record.size();
    const std::uint8_t type = first && last ? kFullType
                              : first       ? kFirstType
                              : last        ? kLastType
                                            : kMiddleType;
    const ByteSpan fragment = record.first(length);
    const std::uint32_t crc = crc32c(fragment, crc32c(ByteSpan(&type, 1)));
    putFixed32(file, maskCrc(crc));
    file.push_back(static_cast<std::uint8_t>(length & 0xffu));
    file.push_back(static_cast<std::uint8_t>(length >> 8));
    file.push_back(type);
    putBytes(file, fragment);
    record = record.subspan(length);
    blockOffset += kLogHeaderSize + length;
    first = false;
  } while (!record.empty());
  return file;
}

}  // namespace database
