#include "database/LiveLogs.h"

#include <algorithm>
#include <cerrno>

#include "database/FileNames.h"
#include "database/WorldDatabase.h"
#include "database/WriteBatch.h"

namespace database {

namespace {

// Replays the logs of those numbers into scanner; the damage each log has is dropped, as
// LevelDB's replay drops it.
FileOutcome replayLogs(const std::string& folder, const std::vector<std::uint64_t>& logs,
                       BatchScanner& scanner) {
  for (std::uint64_t number : logs) {
    // By its number's own name, as LevelDB opens it: a log listed under a name with more
    // leading zeros is one LevelDB does not find, and goes on without.
    FileResult<LogReading> read = readLog(fileIn(folder, numberedName(number, ".log")), scanner);
    if (!read.ok() && !(read.failure().problem == FileFailure::Problem::cannotOpen &&
                        read.failure().error == ENOENT)) {
      return read.failure();
    }
  }
  return FileOutcome();
}

}  // namespace

FileResult<std::vector<std::string>> namesInDatabase(const std::string& folder) {
  platform::Result<std::vector<std::string>> names = platform::namesIn(folder);
  if (!names.ok()) {
    return FileFailure(FileFailure::Problem::readFailed, folder, names.error());
  }
  return std::move(names.value());
}

std::vector<std::uint64_t> liveLogs(const std::vector<std::string>& names,
                                    const DatabaseVersion& version) {
  std::vector<std::uint64_t> logs;
  for (const std::string& name : names) {
    const std::optional<NumberedFile> file = numberedFileOf(name);
    if (file && file->type == FileType::log &&
        (file->number >= version.logNumber || file->number == version.prevLogNumber)) {
      logs.push_back(file->number);
    }
  }
  std::sort(logs.begin(), logs.end());
  // One number, one log: a name with more leading zeros is another name of no other log.
  logs.erase(std::unique(logs.begin(), logs.end()), logs.end());
  return logs;
}

FileResult<std::vector<std::uint64_t>> liveLogsIn(const std::string& folder,
                                                  const DatabaseVersion& version) {
  FileResult<std::vector<std::string>> names = namesInDatabase(folder);
  if (!names.ok()) {
    return names.failure();
  }
  return liveLogs(names.value(), version);
}

FileResult<std::vector<Entry>> entriesInLogs(const std::string& folder,
                                             const std::vector<std::uint64_t>& logs,
                                             const KeyFilter& filter) {
  BatchScanner scanner(filter);
  if (FileOutcome replayed = replayLogs(folder, logs, scanner); !replayed.ok()) {
    return replayed.failure();
  }
  return scanner.found();
}

FileResult<std::uint64_t> highestSequenceInLogs(const std::string& folder,
                                                const DatabaseVersion& version,
                                                const std::vector<std::uint64_t>& logs) {
  BatchScanner scanner(KeyFilter::nothing());
  if (FileOutcome replayed = replayLogs(folder, logs, scanner); !replayed.ok()) {
    return replayed.failure();
  }
  return std::max(version.lastSequence, scanner.highestSequence().value_or(0));
}

FileResult<std::uint64_t> highestSequenceIn(const std::string& folder,
                                            const DatabaseVersion& version) {
  FileResult<std::vector<std::uint64_t>> logs = liveLogsIn(folder, version);
  if (!logs.ok()) {
    return logs.failure();
  }
  return highestSequenceInLogs(folder, version, logs.value());
}

}  // namespace database
