#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScratchFolder.h"

// World databases for the tests, made by Debian's LevelDB (stock LevelDB, blocks never
// compressed), and what stock LevelDB reads from one. LevelDB rewrites a database merely by
// opening it, so every reading here is of a copy, and the folder itself stays as it was.

namespace leveldb {
class DB;
}

namespace fixture {

using KeyValues = std::vector<std::pair<std::string, Bytes>>;

// Options for the databases made: the smallest write buffer and tables LevelDB takes (64 KiB
// and 1 MiB), so that a few MiB of keys already make dozens of tables.
struct LevelDbOptions {
  std::size_t writeBufferSize = 64 * 1024;
  std::size_t maxFileSize = 1024 * 1024;
  std::size_t blockSize = 4 * 1024;
};

// A database made step by step with stock LevelDB, as the game's own library makes one.
class LevelDbWriter {
 public:
  // Makes a new database in folder, which must not hold one yet.
  explicit LevelDbWriter(const std::filesystem::path& folder, const LevelDbOptions& options = {});
  ~LevelDbWriter();  // closes it: what was written since the last compaction stays in its log
  LevelDbWriter(const LevelDbWriter&) = delete;
  LevelDbWriter& operator=(const LevelDbWriter&) = delete;

  void put(const std::string& key, const Bytes& value);
  void remove(const std::string& key);
  // Everything written so far merged into tables of the lowest level that holds any.
  void compactAll();
  // What is in the log into a new table (level 0, or lower where nothing overlaps), and no more.
  void flushLog();
  void close();

 private:
  std::unique_ptr<leveldb::DB> db_;
};

// A database of the kind the tool meets in a world: records in tables, some written after the
// last compaction and so only in the log, deletions, and terrain around them.
struct DatabaseContents {
  // Terrain keys "terrain-NNNNNN" with values of terrainValueSize bytes, written first and
  // spread over several tables on levels 0 to 2 (4000 keys of 1000 bytes make dozens).
  std::size_t terrainKeys = 0;
  std::size_t terrainValueSize = 1000;
  // Written after the terrain, then written out of the log into a table.
  KeyValues inTables;
  // Deleted after inTables were compacted; the deletions are flushed into a table of their
  // own, above the values they hide.
  std::vector<std::string> deletedInTables;
  // Written last: only in the log when the database is closed.
  KeyValues inLog;
  // Deleted last, in the log too.
  std::vector<std::string> deletedInLog;
  // A write buffer larger than inLog keeps it all in one log.
  LevelDbOptions options;
};

// Makes the database in folder (a world's db/), which is made if missing.
void makeDatabase(const std::filesystem::path& folder, const DatabaseContents& contents);

// The key of the nth terrain entry of makeDatabase, and its value.
std::string terrainKey(std::size_t n);
Bytes terrainValue(std::size_t n, std::size_t size);

// What stock LevelDB reads from a copy of the database in folder.
struct LevelDbReading {
  std::string error;  // why LevelDB could not open the copy; empty when it could
  std::map<std::string, Bytes> contents;  // every live key and its value
};
LevelDbReading readWithLevelDb(const std::filesystem::path& folder);
// LevelDB's Get on a copy: the value, or none when the key has none; fails the test when the
// copy cannot be opened or read.
std::optional<Bytes> getWithLevelDb(const std::filesystem::path& folder, const std::string& key);

// Every file of a database folder, by name, with its bytes (the folder's LOCK, which LevelDB
// leaves empty, included).
std::map<std::string, Bytes> databaseFiles(const std::filesystem::path& folder);

}  // namespace fixture
