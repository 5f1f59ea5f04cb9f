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

}  // namespace

std::optional<std::uint64_t> makeStartCopy(Console& console) {
  ByteStream world = ByteStream::openForReading(files::kWorld);
  if (!world.isOpen()) {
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
  ByteStream copy = ByteStream::create(files::kStartCopy);
  FileStatus status = FileStatus::ok();
  std::uint64_t size = 0;
  if (!copy.isOpen()) {
    status = FileStatus::failure(FileStatus::Problem::cannotCreate, files::kStartCopy);
  } else {
    size = copyAllBytes(world, copy);
    // The copy is the user's way back to the world as it was: it must be whole, on disk.
    if (!copy.syncToDisk() || !copy.close()) {
      status = FileStatus::failure(FileStatus::Problem::writeFailed, files::kStartCopy);
    } else if (!world.close()) {
      status = FileStatus::failure(FileStatus::Problem::readFailed, files::kWorld);
    }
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
  FileStatus status;
  StreamCopy copy = StreamCopy::open(workingFile, files::kReplacement, status);
  if (!status.isOk()) {
    return status;
  }
  copyAllBytes(copy.input, copy.output);
  if (!copy.output.syncToDisk()) {
    copy.finish();
    return FileStatus::failure(FileStatus::Problem::writeFailed, files::kReplacement);
  }
  return copy.finish();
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
