#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Manifest.h"
#include "platform/FileSystem.h"
#include "platform/Result.h"
#include "worldfile/FileOutcome.h"

// The world's database (db/ beside level.dat), a LevelDB database read by the tool's own code:
// no database library ever opens a player's world, for opening one rewrites its files. A key
// is found in the live logs and in the tables whose key ranges hold it, and nowhere else, so
// finding one takes as long in a world of many tables of terrain as in a new one.
namespace database {

struct Record {
  std::string key;
  std::vector<std::uint8_t> value;
  std::uint64_t sequence = 0;  // of the write that made this value
};

class WorldDatabase {
 public:
  // Reads CURRENT, the MANIFEST and the live logs of the database in folder ("db"), listing the
  // folder once for the logs.
  static FileResult<WorldDatabase> open(const std::string& folder);

  // The newest live value of key, or none when the database has none (or a deletion is newer).
  FileResult<std::optional<Record>> find(std::string_view key) const;
  // Every key that starts with prefix with its newest live value, in key order.
  FileResult<std::vector<Record>> findWithPrefix(std::string_view prefix) const;

  const std::string& folder() const { return folder_; }
  // The highest sequence number of any write, in the MANIFEST and the live logs, when opened.
  std::uint64_t highestSequence() const { return highestSequence_; }
  // The MANIFEST's next file number: no file of the database's is numbered at or above it
  // but the live logs made since the MANIFEST was written.
  std::uint64_t nextFileNumber() const { return version_.nextFileNumber; }
  const DatabaseVersion& version() const { return version_; }
  // The MANIFEST's permission bits and owner, for the files a write makes.
  const platform::FileFacts& fileFacts() const { return facts_; }

 private:
  WorldDatabase(std::string folder, DatabaseVersion version, platform::FileFacts facts)
      : folder_(std::move(folder)), version_(std::move(version)), facts_(facts) {}

  std::string folder_;
  DatabaseVersion version_;
  platform::FileFacts facts_;
  std::uint64_t highestSequence_ = 0;
  // The live logs as the folder listed them when opened, which every find reads: the tool holds
  // the database's lock from before it opens it, so the game adds or removes none meanwhile.
  std::vector<std::uint64_t> liveLogs_;
};

// The name of a database file of folder (folder + "/" + name).
std::string fileIn(const std::string& folder, std::string_view name);

// The database's lock file, folder + "/LOCK".
std::string lockFileOf(const std::string& folder);

// Takes the database's lock (db/LOCK) for the rest of the process, as LevelDB takes it;
// kDatabaseInUse when another program (the game) holds it.
platform::Status lockDatabase(const std::string& folder);

// Writes key = value as a new log, as LevelDB writes a put: the name of the log it made
// (folder and all), or the failure, with nothing left behind. Open the database again to read
// what it holds then.
FileResult<std::string> writeRecord(const WorldDatabase& db, std::string_view key,
                                    std::span<const std::uint8_t> value);

}  // namespace database
