#include "worldfile/EditFiles.h"

#include <algorithm>
#include <utility>

#include "platform/Errors.h"
#include "worldfile/FileCopy.h"
#include "worldfile/FileNames.h"

namespace {

// Closes both streams of a pass; the pass's own failure is the one to tell, then the input's.
FileOutcome closeBoth(ByteStream& in, ByteStream& out, const FileOutcome& passed) {
  FileOutcome input = in.close();
  FileOutcome output = out.close();
  if (!passed.ok()) {
    return passed;
  }
  return input.ok() ? output : input;
}

// The body of a pass that changes nothing: the whole input, copied.
FileOutcome copyAll(ByteStream& in, ByteStream& out) {
  platform::Result<platform::FileFacts> facts = platform::readFacts(in.handle());
  if (!facts.ok()) {
    return FileFailure(FileFailure::Problem::readFailed, in.name(), facts.error());
  }
  return outcomeOf(copyWholeFile(in, out, facts.value().size));
}

}  // namespace

EditFiles::EditFiles(LoadedWorld& world, std::string finishedFile)
    : world_(world), finishedFile_(std::move(finishedFile)) {}

std::list<WorkingFile>::iterator EditFiles::find(const std::string& name) {
  return std::find_if(files_.begin(), files_.end(),
                      [&](const WorkingFile& file) { return file.name() == name; });
}

FileResult<WorkingFile*> EditFiles::fileNamed(const std::string& name) {
  auto known = find(name);
  if (known != files_.end()) {
    return &*known;
  }
  FileResult<WorkingFile> claimed = WorkingFile::claim(name);
  if (!claimed.ok()) {
    return claimed.failure();
  }
  files_.push_back(std::move(claimed.value()));
  return &files_.back();
}

FileOutcome EditFiles::runPass(const std::string& input, const std::string& output,
                               const PassBody& body) {
  return runPassInto(input, output, body, output == finishedFile_);
}

// A file that must be on the disk (one that becomes the world) is written out as it is written
// and synced before it is closed.
FileOutcome EditFiles::runPassInto(const std::string& input, const std::string& output,
                                   const PassBody& body, bool sync) {
  FileResult<ByteStream> in = ByteStream::openForReading(input);
  if (!in.ok()) {
    return in.failure();
  }
  FileResult<WorkingFile*> file = fileNamed(output);
  if (!file.ok()) {
    return file.failure();
  }
  FileResult<ByteStream> out = file.value()->create(world_.facts());
  if (!out.ok()) {
    return out.failure();
  }
  if (sync) {
    out.value().startWritebackAsWritten();
  }
  FileOutcome passed = body(in.value(), out.value());
  if (sync) {
    out.value().syncToDisk();
  }
  return closeBoth(in.value(), out.value(), passed);
}

FileOutcome EditFiles::copyPass(const std::string& input, const std::string& output) {
  // The finished file is synced as its own file: a hard link to an unsynced one is not.
  if (output == finishedFile_) {
    return runPass(input, output, copyAll);
  }
  return hardLinkOrCopy(input, output, false);
}

// Where the file system has no hard links (FAT and exFAT drives), output is a copy
// of input instead, synced when it must be on the disk.
FileOutcome EditFiles::hardLinkOrCopy(const std::string& input, const std::string& output,
                                      bool syncCopy) {
  FileResult<WorkingFile*> file = fileNamed(output);
  if (!file.ok()) {
    return file.failure();
  }
  FileOutcome linked = file.value()->linkTo(input);
  if (linked.ok() || linked.failure().error != platform::kNoHardLinks) {
    return linked;
  }
  return runPassInto(input, output, copyAll, syncCopy);
}

FileResult<EditFiles::ReplacedWorld> EditFiles::replaceWorld() {
  // Right after the finished file's own sync: on a journalling file system the commit that sync
  // made has most often taken the start copy along, which leaves this one little to do.
  if (FileOutcome synced = world_.syncStartCopy(); !synced.ok()) {
    return synced.failure();
  }
  const std::string staged = world_.path() + files::kStagedSuffix;
  // The finished file was synced when its pass ended, so a hard link to it is the whole new
  // world on the disk: no third copy to write.
  if (FileOutcome stagedWorld = hardLinkOrCopy(finishedFile_, staged, true); !stagedWorld.ok()) {
    return stagedWorld.failure();
  }
  // Claimed by the hard link or copy just made: the file is this edit's already.
  FileResult<WorkingFile*> stagedFile = fileNamed(staged);
  if (FileOutcome replaced = stagedFile.value()->renameOver(world_.path(), files::kWorld);
      !replaced.ok()) {
    return replaced.failure();
  }
  // The world is already the new one: a failed folder sync only weakens power-cut safety, and is
  // told once the edit has said so.
  const std::string folder = files::folderOf(world_.path());
  if (platform::Status synced = platform::syncFolder(folder); !synced.ok()) {
    return ReplacedWorld{FileFailure(FileFailure::Problem::cannotSync,
                                     folder == "." ? "this folder" : folder, synced.error())};
  }
  return ReplacedWorld{};
}

FileOutcome EditFiles::remove(const std::string& name) {
  auto known = find(name);
  if (known == files_.end()) {
    return FileOutcome();
  }
  FileOutcome removed = known->remove();
  files_.erase(known);
  return removed;
}

FileOutcome EditFiles::removeAll() {
  FileOutcome first = FileOutcome();
  while (!files_.empty()) {
    FileOutcome removed = remove(files_.front().name());
    if (first.ok()) {
      first = removed;
    }
  }
  return first;
}
