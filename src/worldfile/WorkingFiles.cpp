#include "worldfile/WorkingFiles.h"

#include <algorithm>

#include "worldfile/Platform.h"

namespace {

// A new file of that name: whatever had the name before, a file left by a killed run or a
// symbolic link placed there, is removed first and never written through.
OrFailure<ByteStream> createFresh(const std::string& name) {
  platform::removeFile(name);
  platform::Opened created = platform::createNew(name);
  if (created.error != 0) {
    return FileOutcome::failure(FileOutcome::Problem::cannotCreate, name, created.error);
  }
  return ByteStream::writingTo(created.handle, name);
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

// Closes both streams of a pass; the input's failure is the one to tell when both failed.
FileOutcome closeBoth(ByteStream& in, ByteStream& out) {
  FileOutcome input = in.close();
  FileOutcome output = out.close();
  return input.isOk() ? output : input;
}

// Opens input, makes the output with createOutput, runs body on them and closes both. Nothing
// is created when the input cannot be opened.
template <class CreateOutput>
FileOutcome runPassInto(const std::string& input, CreateOutput&& createOutput,
                        const EditFiles::PassBody& body) {
  OrFailure<ByteStream> in = ByteStream::openForReading(input);
  if (!in.ok()) {
    return in.failure();
  }
  OrFailure<ByteStream> out = createOutput();
  if (!out.ok()) {
    return out.failure();
  }
  body(in.value(), out.value());
  return closeBoth(in.value(), out.value());
}

// A whole-file copy that is synced to the disk: the start copy is the user's way back, and
// the staged world must be whole before it is renamed.
EditFiles::PassBody copyAndSync(std::uint64_t& count) {
  return [&count](ByteStream& in, ByteStream& out) {
    out.startWritebackAsWritten();
    count = copyAllBytes(in, out);
    out.syncToDisk();
  };
}

}  // namespace

OrFailure<std::uint64_t> makeStartCopy() {
  std::uint64_t count = 0;
  FileOutcome outcome = runPassInto(
      files::kWorld, [] { return createFresh(files::kStartCopy); }, copyAndSync(count));
  if (outcome.isOk()) {
    return count;
  }
  if (outcome.problem == FileOutcome::Problem::cannotOpen && outcome.fileName == files::kWorld) {
    platform::Opened marker = platform::createNew(files::kStartCopy);
    if (marker.error == 0) {
      platform::closeFile(marker.handle);
    }
  }
  return outcome;
}

void removeFile(const std::string& name) {
  platform::removeFile(name);
}

EditFiles::~EditFiles() {
  for (const std::string& name : owned_) {
    platform::removeFile(name);
  }
}

OrFailure<ByteStream> EditFiles::create(const std::string& name) {
  if (std::find(owned_.begin(), owned_.end(), name) == owned_.end()) {
    owned_.push_back(name);
  }
  return createFresh(name);
}

void EditFiles::forget(const std::string& name) {
  owned_.erase(std::remove(owned_.begin(), owned_.end(), name), owned_.end());
}

FileOutcome EditFiles::runPass(const std::string& input, const std::string& output,
                               const PassBody& body) {
  return runPassInto(
      input, [&] { return create(output); }, body);
}

FileOutcome EditFiles::stage(const std::string& finishedFile) {
  std::uint64_t ignored = 0;
  return runPass(finishedFile, files::kReplacement, copyAndSync(ignored));
}

FileOutcome EditFiles::commit() {
  if (int error = platform::renameOver(files::kReplacement, files::kWorld); error != 0) {
    return FileOutcome::failure(FileOutcome::Problem::cannotReplace, files::kWorld, error);
  }
  forget(files::kReplacement);
  // The world is already the new one; a failed folder sync only weakens power-cut safety.
  platform::syncFolder(".");
  return FileOutcome::ok();
}

void EditFiles::remove(const std::string& name) {
  platform::removeFile(name);
  forget(name);
}
