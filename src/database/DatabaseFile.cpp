#include "database/DatabaseFile.h"

#include <cerrno>
#include <utility>

#include "platform/Errors.h"

namespace database {

DatabaseFile::DatabaseFile(std::string name, platform::FileHandle handle, platform::FileFacts facts)
    : name_(std::move(name)), handle_(handle), facts_(facts) {}

FileResult<DatabaseFile> DatabaseFile::open(std::string name) {
  // A folder, a FIFO or a device standing at a database file's name is no file of a database:
  // opening one can block, or do something to the device.
  platform::Result<platform::FileKind> kind = platform::kindOf(name);
  if (kind.ok() && kind.value() != platform::FileKind::regular) {
    return FileFailure(
        FileFailure::Problem::cannotOpen, name,
        kind.value() == platform::FileKind::folder ? EISDIR : platform::kNotARegularFile);
  }
  platform::Result<platform::FileHandle> opened = platform::openForReading(name);
  if (!opened.ok()) {
    return FileFailure(FileFailure::Problem::cannotOpen, name, opened.error());
  }
  platform::Result<platform::FileFacts> facts = platform::readFacts(opened.value());
  if (!facts.ok()) {
    // Only read: a failed close loses nothing, and the failure to tell is the read's.
    (void)platform::closeFile(opened.value());
    return FileFailure(FileFailure::Problem::readFailed, name, facts.error());
  }
  return DatabaseFile(std::move(name), opened.value(), facts.value());
}

DatabaseFile::DatabaseFile(DatabaseFile&& other) noexcept
    : name_(std::move(other.name_)),
      handle_(std::exchange(other.handle_, platform::kNoFile)),
      facts_(other.facts_) {}

DatabaseFile& DatabaseFile::operator=(DatabaseFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != platform::kNoFile) {
      (void)platform::closeFile(handle_);  // only read: a failed close loses nothing
    }
    name_ = std::move(other.name_);
    handle_ = std::exchange(other.handle_, platform::kNoFile);
    facts_ = other.facts_;
  }
  return *this;
}

DatabaseFile::~DatabaseFile() {
  // Only read: a failed close loses nothing.
  if (handle_ != platform::kNoFile) {
    (void)platform::closeFile(handle_);
  }
}

FileResult<std::size_t> DatabaseFile::readSome(std::uint64_t offset,
                                               std::span<std::uint8_t> bytes) const {
  platform::Result<std::size_t> got = platform::readAt(handle_, offset, bytes.data(), bytes.size());
  if (!got.ok()) {
    return failure(got.error());
  }
  return got.value();
}

FileResult<Bytes> DatabaseFile::read(std::uint64_t offset, std::size_t size) const {
  if (offset > facts_.size || size > facts_.size - offset) {
    return failure(platform::kNotADatabase);
  }
  Bytes bytes(size);
  FileResult<std::size_t> got = readSome(offset, bytes);
  if (!got.ok()) {
    return got.failure();
  }
  if (got.value() != size) {
    return failure(platform::kNotADatabase);
  }
  return bytes;
}

FileFailure DatabaseFile::failure(int error) const {
  return FileFailure(FileFailure::Problem::readFailed, name_, error);
}

}  // namespace database
