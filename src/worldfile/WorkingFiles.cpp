#include "worldfile/WorkingFiles.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// A new file of that name, with the world's permission bits and owner: whatever had the name
// before, a file left by a killed run or a symbolic link placed there, is removed first and
// never written through.
OrFailure<ByteStream> createFresh(const std::string& name, const platform::FileFacts& facts) {
  platform::removeFile(name);
  platform::Opened created = platform::createNew(name);
  if (created.error != 0) {
    return FileOutcome::failure(FileOutcome::Problem::cannotCreate, name, created.error);
  }
  ByteStream stream = ByteStream::writingTo(created.handle, name);
  if (int error = platform::applyFacts(created.handle, facts); error != 0) {
    // Without the world's permissions and owner it is not the file asked for: it goes again.
    stream.close();
    platform::removeFile(name);
    return FileOutcome::failure(FileOutcome::Problem::cannotCreate, name, error);
  }
  return stream;
}

// A buffer at a time: the input's buffer goes to the output as it is.
std::uint64_t copyAllBytes(ByteStream& in, ByteStream& out) {
  std::uint64_t count = 0;
  while (in.fill()) {
    const std::span<const std::uint8_t> bytes = in.buffered();
    out.writeBytes(bytes);
    in.take(bytes.size());
    count += bytes.size();
  }
  return count;
}

// How much a kernel copy moves at a time: a file written out as it is written then starts
// going to the disk while the rest is still being copied.
constexpr std::uint64_t kKernelCopyStep = std::uint64_t{16} << 20;

// The first size bytes of in, into out, which is empty: in the kernel where the system can
// copy between the two files, else through the buffers.
std::uint64_t copyWholeFile(ByteStream& in, ByteStream& out, std::uint64_t size) {
  if (platform::shareBlocks(in.handle(), out.handle())) {
    out.wroteElsewhere(size);
    return size;
  }
  std::uint64_t copied = 0;
  while (copied < size) {
    const std::uint64_t step = std::min(size - copied, kKernelCopyStep);
    int error = 0;
    const std::uint64_t done = platform::copyInKernel(in.handle(), out.handle(), step, error);
    out.wroteElsewhere(done);
    copied += done;
    if (error != 0) {
      // A failed copy in the kernel does not say which of the two files failed it: a read of
      // the input does. A failing card or a folder named level.dat is the input's fault.
      in.fill();
      if (in.outcome().isOk()) {
        out.failWith(error);
      }
      return copied;
    }
    if (done < step) {
      // The kernel cannot copy here, or the input is shorter than it was: the buffers copy
      // whatever is left.
      return copied + copyAllBytes(in, out);
    }
  }
  return copied;
}

// Closes both streams of a pass; the input's failure is the one to tell when both failed.
FileOutcome closeBoth(ByteStream& in, ByteStream& out) {
  FileOutcome input = in.close();
  FileOutcome output = out.close();
  return input.isOk() ? output : input;
}

// Opens input, makes the output with createOutput, runs body on them and closes both; a file
// that becomes the world is written out as it is written and synced before it is closed.
// Nothing is created when the input cannot be opened.
template <class CreateOutput>
FileOutcome runPassInto(const std::string& input, CreateOutput&& createOutput,
                        const EditFiles::PassBody& body, bool becomesTheWorld) {
  OrFailure<ByteStream> in = ByteStream::openForReading(input);
  if (!in.ok()) {
    return in.failure();
  }
  OrFailure<ByteStream> out = createOutput();
  if (!out.ok()) {
    return out.failure();
  }
  if (becomesTheWorld) {
    out.value().startWritebackAsWritten();
  }
  body(in.value(), out.value());
  if (becomesTheWorld) {
    out.value().syncToDisk();
  }
  return closeBoth(in.value(), out.value());
}

// The body of a pass that changes nothing: the whole input, copied.
void copyAll(ByteStream& in, ByteStream& out) {
  platform::FileFacts facts;
  if (int error = platform::readFacts(in.handle(), facts); error != 0) {
    in.failWith(error);
    return;
  }
  copyWholeFile(in, out, facts.size);
}

std::string folderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

void markMissingWorld() {
  platform::Opened marker = platform::createNew(files::kStartCopy);
  if (marker.error == 0) {
    platform::closeFile(marker.handle);
  }
}

}  // namespace

LoadedWorld::LoadedWorld(std::uint64_t size, platform::FileFacts facts, std::string path,
                         ByteStream startCopy)
    : size_(size), facts_(facts), path_(std::move(path)), startCopy_(std::move(startCopy)) {}

FileOutcome LoadedWorld::syncStartCopy() {
  if (!startCopy_) {
    return FileOutcome::ok();
  }
  startCopy_->syncToDisk();
  FileOutcome synced = startCopy_->close();
  startCopy_.reset();
  return synced;
}

void LoadedWorld::removeStartCopy() {
  startCopy_.reset();
  platform::removeFile(files::kStartCopy);
}

OrFailure<LoadedWorld> makeStartCopy() {
  OrFailure<ByteStream> in = ByteStream::openForReading(files::kWorld);
  if (!in.ok()) {
    markMissingWorld();
    return in.failure();
  }
  platform::FileFacts facts;
  if (int error = platform::readFacts(in.value().handle(), facts); error != 0) {
    return FileOutcome::failure(FileOutcome::Problem::readFailed, files::kWorld, error);
  }
  // Until it is whole, an interrupt removes the copy rather than leave half a backup.
  const int cleanupSlot = platform::removeOnInterrupt(files::kStartCopy);
  OrFailure<ByteStream> out = createFresh(files::kStartCopy, facts);
  if (!out.ok()) {
    platform::keepOnInterrupt(cleanupSlot);
    return out.failure();
  }
  // It is synced before level.dat is replaced: going to the disk while the summary and the
  // edit are made, it leaves that sync little to wait for.
  out.value().startWritebackAsWritten();
  std::uint64_t size = copyWholeFile(in.value(), out.value(), facts.size);
  // The rest written out from now on. This also hands the stream's last bytes to the system,
  // so a failed write shows now.
  out.value().startWriteback();
  FileOutcome read = in.value().close();
  FileOutcome written = out.value().outcome();
  if (!read.isOk() || !written.isOk()) {
    // Part of the world is no way back, and the user is told to restore from this file.
    out.value().close();
    platform::removeFile(files::kStartCopy);
    platform::keepOnInterrupt(cleanupSlot);
    return read.isOk() ? written : read;
  }
  platform::keepOnInterrupt(cleanupSlot);
  return LoadedWorld(size, facts, platform::resolveLinks(files::kWorld), std::move(out.value()));
}

EditFiles::EditFiles(LoadedWorld& world, std::string finishedFile)
    : world_(world), finishedFile_(std::move(finishedFile)) {}

EditFiles::~EditFiles() {
  removeAll();
}

void EditFiles::own(const std::string& name) {
  auto known = std::find_if(owned_.begin(), owned_.end(),
                            [&](const Owned& owned) { return owned.name == name; });
  if (known == owned_.end()) {
    owned_.push_back({name, platform::removeOnInterrupt(name)});
  }
}

void EditFiles::disown(const std::string& name) {
  auto known = std::find_if(owned_.begin(), owned_.end(),
                            [&](const Owned& owned) { return owned.name == name; });
  if (known != owned_.end()) {
    platform::keepOnInterrupt(known->cleanupSlot);
    owned_.erase(known);
  }
}

OrFailure<ByteStream> EditFiles::create(const std::string& name) {
  own(name);
  return createFresh(name, world_.facts());
}

FileOutcome EditFiles::runPass(const std::string& input, const std::string& output,
                               const PassBody& body) {
  return runPassInto(
      input, [&] { return create(output); }, body, output == finishedFile_);
}

FileOutcome EditFiles::copyPass(const std::string& input, const std::string& output) {
  // The finished file is synced as its own file: a second name of an unsynced one is not.
  if (output == finishedFile_) {
    return runPass(input, output, copyAll);
  }
  return secondNameOrCopy(input, output, false);
}

// Where the file system has no second names for a file (FAT and exFAT drives), output is a copy
// of input instead, synced when it must be on the disk.
FileOutcome EditFiles::secondNameOrCopy(const std::string& input, const std::string& output,
                                        bool syncCopy) {
  own(output);
  platform::removeFile(output);
  if (platform::linkFile(input, output) == 0) {
    return FileOutcome::ok();
  }
  return runPassInto(
      input, [&] { return create(output); }, copyAll, syncCopy);
}

FileOutcome EditFiles::replaceWorld() {
  const std::string staged = world_.path() + files::kStagedSuffix;
  // The finished file was synced when its pass ended, so a second name of it is the whole new
  // world on the disk: no third copy to write.
  if (FileOutcome stagedWorld = secondNameOrCopy(finishedFile_, staged, true);
      !stagedWorld.isOk()) {
    return stagedWorld;
  }
  if (FileOutcome synced = world_.syncStartCopy(); !synced.isOk()) {
    return synced;
  }
  if (int error = platform::renameOver(staged, world_.path()); error != 0) {
    return FileOutcome::failure(FileOutcome::Problem::cannotReplace, files::kWorld, error);
  }
  disown(staged);
  // The world is already the new one; a failed folder sync only weakens power-cut safety.
  platform::syncFolder(folderOf(world_.path()));
  return FileOutcome::ok();
}

void EditFiles::remove(const std::string& name) {
  platform::removeFile(name);
  disown(name);
}

void EditFiles::removeAll() {
  while (!owned_.empty()) {
    remove(owned_.back().name);
  }
}
