#include "worldfile/WorkingFiles.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "console/Console.h"
#include "worldfile/ByteStream.h"
#include "worldfile/Platform.h"
#include "worldfile/StreamCopy.h"

namespace {

constexpr std::string_view kMissingWorldBlock =
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n";

// A buffer at a time: the input's buffer goes to the file as it is.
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

// Copies every byte of from into a new file to, counting them, and syncs it to the disk: the
// start copy is the user's way back, and the replacement must be whole before it is renamed.
FileStatus copyAndSync(const std::string& from, const std::string& to, std::uint64_t& count) {
  FileStatus status;
  StreamCopy copy = StreamCopy::open(from, to, status);
  if (!status.isOk()) {
    return status;
  }
  count = copyAllBytes(copy.input, copy.output);
  bool synced = copy.output.syncToDisk();
  status = copy.finish();
  if (status.isOk() && !synced) {
    return FileStatus::failure(FileStatus::Problem::writeFailed, to);
  }
  return status;
}

}  // namespace

std::optional<std::uint64_t> makeStartCopy(Console& console) {
  std::uint64_t size = 0;
  FileStatus status = copyAndSync(files::kWorld, files::kStartCopy, size);
  if (status.problem == FileStatus::Problem::cannotOpen) {
    // An empty copy marks the attempt, but a copy left by an earlier run may be the only
    // backup of a world the user has already moved away: it is never truncated here.
    std::error_code ignored;
    if (!std::filesystem::exists(files::kStartCopy, ignored)) {
      ByteStream::create(files::kStartCopy);
    }
    console.print(kMissingWorldBlock);
    console.print(kMissingWorldBlock);
    return std::nullopt;
  }
  if (!status.isOk()) {
    console.print(describe(status));
    console.print("level.dat was not changed. \n");
    return std::nullopt;
  }
  return size;
}

FileStatus copyFile(const std::string& from, const std::string& to) {
  FileStatus status;
  StreamCopy copy = StreamCopy::open(from, to, status);
  if (!status.isOk()) {
    return status;
  }
  copyAllBytes(copy.input, copy.output);
  return copy.finish();
}

WorldReplacement::~WorldReplacement() {
  if (prepared_) {
    removeFile(files::kReplacement);
  }
}

FileStatus WorldReplacement::prepare(const std::string& workingFile) {
  prepared_ = true;
  std::uint64_t ignored = 0;
  return copyAndSync(workingFile, files::kReplacement, ignored);
}

FileStatus WorldReplacement::commit() {
  if (!platform::renameOver(files::kReplacement, files::kWorld)) {
    return FileStatus::failure(FileStatus::Problem::cannotReplace, files::kWorld);
  }
  prepared_ = false;
  // The world is already the new one; a failed folder sync only weakens power-cut safety.
  platform::syncCurrentFolder();
  return FileStatus::ok();
}

FileStatus replaceWorldFile(const std::string& workingFile) {
  WorldReplacement replacement;
  FileStatus status = replacement.prepare(workingFile);
  return status.isOk() ? replacement.commit() : status;
}

void removeFile(const std::string& name) {
  std::remove(name.c_str());
}
