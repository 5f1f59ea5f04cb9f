#include "player/KeptRecord.h"

#include <algorithm>
#include <vector>

#include "worldfile/ByteStream.h"
#include "worldfile/NumberedNames.h"
#include "worldfile/WorkingFile.h"

namespace {

// Whether player.copy holds exactly record: read no further than one byte past its size.
FileResult<bool> holdsRecord(std::span<const std::uint8_t> record) {
  FileResult<ByteStream> opened = ByteStream::openForReading(files::kKeptPlayer);
  if (!opened.ok()) {
    return opened.failure();
  }
  ByteStream& kept = opened.value();
  bool same = true;
  for (std::size_t i = 0; same && i <= record.size(); ++i) {
    const int byte = kept.readByte();
    same = i == record.size() ? byte == ByteStream::kEndOfFile : byte == record[i];
  }
  if (FileOutcome read = kept.close(); !read.ok()) {
    return read.failure();
  }
  return same;
}

// Moves an earlier player.copy of another player out of the way; true when the name is then
// free, false when it already holds record.
FileResult<bool> keepEarlierCopy(std::span<const std::uint8_t> record) {
  platform::Result<platform::FileKind> kind = platform::kindOfName(files::kKeptPlayer);
  if (!kind.ok() && kind.error() == ENOENT) {
    return true;
  }
  if (!kind.ok()) {
    return FileFailure(FileFailure::Problem::cannotOpen, files::kKeptPlayer, kind.error());
  }
  if (kind.value() != platform::FileKind::regular) {
    // Not a copy of ours: making the new one deals with it as with any working file.
    return true;
  }
  FileResult<bool> same = holdsRecord(record);
  if (!same.ok() || same.value()) {
    return same.ok() ? FileResult<bool>(false) : FileResult<bool>(same.failure());
  }
  FileResult<std::string> number = numbered::nextNumber(files::kKeptPlayer);
  if (!number.ok()) {
    return number.failure();
  }
  const std::string earlier = files::kKeptPlayer + "." + number.value();
  if (platform::Status renamed = platform::renameToFreeName(files::kKeptPlayer, earlier);
      !renamed.ok()) {
    return FileFailure(FileFailure::Problem::cannotRename, files::kKeptPlayer, renamed.error());
  }
  return true;
}

}  // namespace

FileOutcome keepRecordAsFound(std::span<const std::uint8_t> record,
                              const platform::FileFacts& facts) {
  FileResult<bool> free = keepEarlierCopy(record);
  if (!free.ok()) {
    return free.failure();
  }
  if (free.value()) {
    FileResult<WorkingFile> claimed = WorkingFile::claim(files::kKeptPlayer);
    if (!claimed.ok()) {
      return claimed.failure();
    }
    FileResult<ByteStream> created = claimed.value().create(facts);
    if (!created.ok()) {
      return created.failure();
    }
    ByteStream& copy = created.value();
    copy.writeBytes(record);
    copy.syncToDisk();
    if (FileOutcome written = copy.close(); !written.ok()) {
      return written.failure();  // the working file removes what it made
    }
    claimed.value().keep();
  }
  if (platform::Status synced = platform::syncFolder("."); !synced.ok()) {
    return FileFailure(FileFailure::Problem::cannotSync, "this folder", synced.error());
  }
  return FileOutcome();
}
