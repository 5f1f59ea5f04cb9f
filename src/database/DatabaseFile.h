#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "database/Encoding.h"
#include "platform/FileSystem.h"
#include "worldfile/FileOutcome.h"

namespace database {

// A file of the database opened for reading, read at given offsets a piece at a time, and
// closed again when it goes. Failures name the file as it was opened ("db/000005.ldb").
class DatabaseFile {
 public:
  static FileResult<DatabaseFile> open(std::string name);

  DatabaseFile(DatabaseFile&& other) noexcept;
  DatabaseFile& operator=(DatabaseFile&& other) noexcept;
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;
  ~DatabaseFile();

  const std::string& name() const { return name_; }
  std::uint64_t size() const { return facts_.size; }
  const platform::FileFacts& facts() const { return facts_; }

  // Reads into bytes from offset on: how many it read, fewer only where the file ends.
  FileResult<std::size_t> readSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
  // Reads exactly size bytes from offset on; kNotADatabase when the file ends before them.
  FileResult<Bytes> read(std::uint64_t offset, std::size_t size) const;

  // A failure of this file: what could not be done with it, for what reason.
  FileFailure failure(int error) const;

 private:
  DatabaseFile(std::string name, platform::FileHandle handle, platform::FileFacts facts);

  std::string name_;
  platform::FileHandle handle_ = platform::kNoFile;
  platform::FileFacts facts_;
};

}  // namespace database
