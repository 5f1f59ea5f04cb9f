// Writes a record back the way LevelDB writes a put: one batch appended to a log. The tool
// never opens a file the database already has for writing, so the batch goes into a log of its
// own, numbered above every file of the database, which the database replays the next time it
// is opened. Written under LevelDB's temporary name, synced, then given its name: a run stopped
// at any moment leaves the database as it was, or with the whole new log, and the temporary
// file is one LevelDB removes itself.

#include <algorithm>
#include <limits>

#include "database/FileNames.h"
#include "database/InternalKey.h"
#include "database/LiveLogs.h"
#include "database/LogFormat.h"
#include "database/WorldDatabase.h"
#include "database/WriteBatch.h"
#include "platform/Errors.h"
#include "worldfile/WorkingFile.h"

namespace database {

namespace {

// Above the MANIFEST's next file number and every number a file of the folder has.
std::uint64_t newFileNumber(const WorldDatabase& db, const std::vector<std::string>& names) {
  std::uint64_t highest = db.nextFileNumber();
  for (const std::string& name : names) {
    if (const std::optional<NumberedFile> file = numberedFileOf(name)) {
      highest = std::max(highest, file->number);
    }
  }
  return highest + 1;
}

bool fitsAVarint32(std::size_t size) {
  return size <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

FileResult<std::string> writeRecord(const WorldDatabase& db, std::string_view key,
                                    std::span<const std::uint8_t> value) {
  const std::string& folder = db.folder();
  FileResult<std::vector<std::string>> names = namesInDatabase(folder);
  if (!names.ok()) {
    return names.failure();
  }
  // Read again now: a write made since the database was opened has its sequence number.
  FileResult<std::uint64_t> highest = highestSequenceIn(folder, db.version());
  if (!highest.ok()) {
    return highest.failure();
  }
  const std::uint64_t number = newFileNumber(db, names.value());
  if (highest.value() >= kMaxSequence || number == std::numeric_limits<std::uint64_t>::max() ||
      !fitsAVarint32(key.size()) || !fitsAVarint32(value.size())) {
    return FileFailure(FileFailure::Problem::writeFailed, folder, platform::kNotADatabase);
  }
  const Bytes log = logFileHolding(batchPutting(highest.value() + 1, key, value));
  const std::string temporaryName = fileIn(folder, numberedName(number, ".dbtmp"));
  const std::string logName = fileIn(folder, numberedName(number, ".log"));

  FileResult<WorkingFile> temporary = WorkingFile::claim(temporaryName);
  if (!temporary.ok()) {
    return temporary.failure();
  }
  FileResult<ByteStream> stream = temporary.value().create(db.fileFacts());
  if (!stream.ok()) {
    return stream.failure();
  }
  stream.value().writeBytes(log);
  stream.value().syncToDisk();
  if (FileOutcome written = stream.value().close(); !written.ok()) {
    return written.failure();
  }
  if (FileOutcome renamed = temporary.value().renameToFreeName(logName); !renamed.ok()) {
    return renamed.failure();
  }
  if (platform::Status synced = platform::syncFolder(folder); !synced.ok()) {
    // Not known to last: told as not written, so the log goes again. A log that cannot be
    // removed either holds the whole new record, which the database would read as written.
    (void)platform::removeFile(logName);
    return FileFailure(FileFailure::Problem::cannotSync, folder, synced.error());
  }
  return logName;
}

}  // namespace database
