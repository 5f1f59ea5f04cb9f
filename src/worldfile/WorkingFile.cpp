/*
 * Gives one file on the disk a single owner, from before it exists until it is renamed, kept or
 * removed. Two fields carry that ownership: cleanup_ holds the name's entry for interrupts, and
 * made_ says whether remove() has a file to delete. A claim comes first, then create or linkTo
 * sets made_; a successful rename or keep clears both fields, so the destructor leaves the file
 * alone.
 */
#include "worldfile/WorkingFile.h"

#include <utility>

WorkingFile::WorkingFile(std::string name, platform::CleanupEntry cleanup)
    : name_(std::move(name)), cleanup_(std::move(cleanup)) {}

FileResult<WorkingFile> WorkingFile::claim(std::string name) {
  platform::Result<platform::CleanupEntry> cleanup = platform::CleanupEntry::add(name);
  if (!cleanup.ok()) {
    return FileFailure(FileFailure::Problem::cannotCreate, name, cleanup.error());
  }
  return WorkingFile(std::move(name), std::move(cleanup.value()));
}

WorkingFile::WorkingFile(WorkingFile&& other) noexcept
    : name_(std::move(other.name_)),
      cleanup_(std::move(other.cleanup_)),
      made_(std::exchange(other.made_, false)) {
  // Moving from an optional leaves it engaged, so the entry is dropped explicitly; with made_ also
  // false, the end of other deletes nothing.
  other.cleanup_.reset();
}

WorkingFile& WorkingFile::operator=(WorkingFile&& other) noexcept {
  // Without this test a self-assignment would delete the object's own file.
  if (this != &other) {
    // As when one is dropped: no one is left to tell, and a dialogue that can still tell a
    // failure removes its files itself first.
    (void)remove();
    name_ = std::move(other.name_);
    cleanup_ = std::move(other.cleanup_);
    other.cleanup_.reset();
    made_ = std::exchange(other.made_, false);
  }
  return *this;
}

WorkingFile::~WorkingFile() {
  // A failure here has no one left to tell; the dialogue removes its files itself where a
  // failure can still be told.
  (void)remove();
}

FileOutcome WorkingFile::clearName() {
  if (platform::Status removed = platform::removeFile(name_); !removed.ok()) {
    return FileFailure(FileFailure::Problem::cannotRemove, name_, removed.error());
  }
  return FileOutcome();
}

FileResult<ByteStream> WorkingFile::create(const platform::FileFacts& facts) {
  if (FileOutcome cleared = clearName(); !cleared.ok()) {
    return cleared.failure();
  }
  platform::Result<platform::FileHandle> created = platform::createNew(name_);
  if (!created.ok()) {
    return FileFailure(FileFailure::Problem::cannotCreate, name_, created.error());
  }
  // Set before the facts are applied, because remove() deletes nothing while made_ is false and
  // the failure path below relies on it.
  made_ = true;
  ByteStream stream = ByteStream::writingTo(created.value(), name_);
  if (platform::Status applied = platform::applyFacts(created.value(), facts); !applied.ok()) {
    // Without the world's permissions and owner it is not the file asked for: it goes again.
    (void)stream.close();
    (void)remove();
    return FileFailure(FileFailure::Problem::cannotCreate, name_, applied.error());
  }
  return stream;
}

FileOutcome WorkingFile::linkTo(const std::string& existing) {
  if (FileOutcome cleared = clearName(); !cleared.ok()) {
    return cleared.failure();
  }
  if (platform::Status linked = platform::linkFile(existing, name_); !linked.ok()) {
    return FileFailure(FileFailure::Problem::cannotCreate, name_, linked.error());
  }
  made_ = true;
  return FileOutcome();
}

FileOutcome WorkingFile::renameOver(const std::string& target, const std::string& targetShownAs) {
  // A failed rename returns with made_ still true, so the file under its working name is still
  // removed later.
  if (platform::Status renamed = platform::renameOver(name_, target); !renamed.ok()) {
    return FileFailure(FileFailure::Problem::cannotReplace, targetShownAs, renamed.error());
  }
  keep();
  return FileOutcome();
}

FileOutcome WorkingFile::renameToFreeName(const std::string& target) {
  if (platform::Status renamed = platform::renameToFreeName(name_, target); !renamed.ok()) {
    return FileFailure(FileFailure::Problem::cannotRename, name_, renamed.error());
  }
  keep();
  return FileOutcome();
}

void WorkingFile::keep() {
  made_ = false;
  cleanup_.reset();
}

FileOutcome WorkingFile::remove() {
  // Claiming a name does not clear it, so a file standing there may be someone else's and is left
  // untouched.
  if (!made_) {
    cleanup_.reset();
    return FileOutcome();
  }
  FileOutcome removed = clearName();
  // Cleared even when the removal failed: the caller gets that failure once, and the destructor
  // does not try again.
  made_ = false;
  cleanup_.reset();
  return removed;
}
