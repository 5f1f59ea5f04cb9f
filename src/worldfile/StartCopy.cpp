#include "worldfile/StartCopy.h"

#include <cerrno>
#include <utility>

#include "platform/Errors.h"
#include "worldfile/FileCopy.h"
#include "worldfile/FileNames.h"
#include "worldfile/WorkingFile.h"

namespace {

// With no world there is nothing to copy: an empty start copy says the tool ran, as it always
// has. It is only a mark, so one that can't be made (a copy already there, a full disk) leaves
// the missing world's message as the one to tell.
void markMissingWorld() {
  platform::Result<platform::FileHandle> marker = platform::createNew(files::kStartCopy);
  if (marker.ok()) {
    (void)platform::closeFile(marker.value());  // an empty file, nothing written to lose
  }
}

FileFailure worldUnreadable(int error) {
  return FileFailure(FileFailure::Problem::readFailed, files::kWorld, error);
}

// Whether level.dat is a file that can be loaded, as far as can be told before opening it: a
// FIFO or a device could block the tool or be changed by opening it, and a folder is not a
// world on any system.
FileOutcome loadableByKind() {
  platform::Result<platform::FileKind> kind = platform::kindOf(files::kWorld);
  if (!kind.ok()) {
    return {};  // opening it tells why
  }
  switch (kind.value()) {
    case platform::FileKind::regular:
      return {};
    case platform::FileKind::folder:
      return worldUnreadable(EISDIR);
    case platform::FileKind::link:  // kindOf follows links: never one
    case platform::FileKind::other:
      return worldUnreadable(platform::kNotARegularFile);
  }
  return {};
}

struct WrittenCopy {
  ByteStream stream;  // open until it is synced
  std::uint64_t size;
};

// Writes the copy: its stream, open, once every byte is written out, and its size; or why not.
FileResult<WrittenCopy> writeStartCopy(ByteStream& world, const platform::FileFacts& facts) {
  FileResult<WorkingFile> copy = WorkingFile::claim(files::kStartCopy);
  if (!copy.ok()) {
    return copy.failure();
  }
  FileResult<ByteStream> out = copy.value().create(facts);
  if (!out.ok()) {
    return out.failure();
  }
  // It is synced before level.dat is replaced: going to the disk while the summary and the
  // edit are made, it leaves that sync little to wait for.
  out.value().startWritebackAsWritten();
  FileResult<std::uint64_t> copied = copyWholeFile(world, out.value(), facts.size);
  // The rest written out from now on. This also hands the stream's last bytes to the system,
  // so a failed write shows now.
  out.value().startWriteback();
  FileOutcome read = world.close();
  FileOutcome written = out.value().outcome();
  if (!copied.ok() || !read.ok() || !written.ok()) {
    // Part of the world is no way back, and the user is told to restore from this file; the
    // working file removes it as it goes. The copy's failure came first.
    (void)out.value().close();
    return !copied.ok() ? copied.failure() : (read.ok() ? written : read).failure();
  }
  copy.value().keep();
  return WrittenCopy{std::move(out.value()), copied.value()};
}

}  // namespace

LoadedWorld::LoadedWorld(std::uint64_t size, platform::FileFacts facts, std::string path,
                         ByteStream startCopy)
    : size_(size), facts_(facts), path_(std::move(path)), startCopy_(std::move(startCopy)) {}

LoadedWorld::~LoadedWorld() {
  if (startCopy_) {
    // A run that keeps the copy syncs it first (syncStartCopy), which tells a failure; one
    // still open here belongs to a run ending on a failure it has told already.
    (void)startCopy_->close();
  }
}

FileOutcome LoadedWorld::syncStartCopy() {
  if (!startCopy_) {
    return FileOutcome();
  }
  startCopy_->syncToDisk();
  FileOutcome synced = startCopy_->close();
  startCopy_.reset();
  return synced;
}

FileOutcome LoadedWorld::removeStartCopy() {
  if (startCopy_) {
    (void)startCopy_->close();  // the copy goes next: how its close went does not matter
    startCopy_.reset();
  }
  if (platform::Status removed = platform::removeFile(files::kStartCopy); !removed.ok()) {
    return FileFailure(FileFailure::Problem::cannotRemove, files::kStartCopy, removed.error());
  }
  return FileOutcome();
}

FileResult<LoadedWorld> makeStartCopy() {
  if (FileOutcome loadable = loadableByKind(); !loadable.ok()) {
    return loadable.failure();
  }
  FileResult<ByteStream> in = ByteStream::openForReading(files::kWorld);
  if (!in.ok()) {
    if (in.failure().error == ENOENT) {
      markMissingWorld();
    }
    return in.failure();
  }
  platform::Result<platform::FileFacts> facts = platform::readFacts(in.value().handle());
  if (!facts.ok()) {
    return worldUnreadable(facts.error());
  }
  // Where the new world will go, known before anything is written.
  platform::Result<std::string> path = platform::resolveLinks(files::kWorld);
  if (!path.ok()) {
    return FileFailure(FileFailure::Problem::cannotOpen, files::kWorld, path.error());
  }
  FileResult<WrittenCopy> copy = writeStartCopy(in.value(), facts.value());
  if (!copy.ok()) {
    return copy.failure();
  }
  return LoadedWorld(copy.value().size, facts.value(), std::move(path.value()),
                     std::move(copy.value().stream));
}
