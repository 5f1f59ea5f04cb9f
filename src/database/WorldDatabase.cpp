/*
 * Answers key and prefix searches over a LevelDB database by merging what the live logs hold with
 * what the tables hold. Opening goes from CURRENT to the MANIFEST's version and then to the live
 * logs, which are worked out with that version. A search collects entries from the logs and from
 * the tables whose ranges fit, lets NewestEntries keep one per key, and drops deletions last.
 * Tables are opened anew for each search, and the first failure ends it without a partial answer.
 */
#include "database/WorldDatabase.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "database/FileNames.h"
#include "database/InternalKey.h"
#include "database/LiveLogs.h"
#include "database/Table.h"
#include "platform/Errors.h"

namespace database {

namespace {

std::string_view smallestUserKey(const TableFile& table) {
  return userKeyOf(table.smallest);
}

std::string_view largestUserKey(const TableFile& table) {
  return userKeyOf(table.largest);
}

// Both ends count as inside: a table's smallest and largest keys are keys it may hold.
bool holds(const TableFile& table, std::string_view key) {
  return smallestUserKey(table) <= key && key <= largestUserKey(table);
}

// Whether some key that starts with prefix can lie in the table's range.
bool overlapsPrefix(const TableFile& table, std::string_view prefix) {
  // The smallest key is cut to the prefix's length, so that a table starting inside the prefix
  // still counts. For prefix "ab", a table from "abc" to "abd" overlaps, as "ab" <= "ab"; one from
  // "ac" to "b" does not, as "ac" > "ab".
  return largestUserKey(table) >= prefix &&
         smallestUserKey(table).substr(0, prefix.size()) <= prefix;
}

// Of a level above 0, sorted and without overlaps, the first table whose range ends at or after
// key.
std::vector<TableFile>::const_iterator firstEndingFrom(const std::vector<TableFile>& tables,
                                                       std::string_view key) {
  // A binary search, which holds only while the tables are in key order; it gives end() when key
  // lies past the last table.
  return std::partition_point(tables.begin(), tables.end(),
                              [&](const TableFile& table) { return largestUserKey(table) < key; });
}

// The tables whose ranges hold key: at level 0 every one, newest first, and at each level
// above it the one table whose range holds it, if any.
std::vector<const TableFile*> tablesHolding(const DatabaseVersion& version, std::string_view key) {
  // The pointers lead into version's own lists, so version must outlive them unchanged.
  std::vector<const TableFile*> found;
  for (const TableFile& table : version.levels[0]) {
    if (holds(table, key)) {
      found.push_back(&table);
    }
  }
  for (std::size_t level = 1; level < kLevels; ++level) {
    const std::vector<TableFile>& tables = version.levels[level];
    auto table = firstEndingFrom(tables, key);
    // The search has settled the upper end, so the lower one is left to check, as key may fall in
    // a gap: with tables a to c and f to h, key d finds f to h, which starts too late.
    if (table != tables.end() && smallestUserKey(*table) <= key) {
      found.push_back(&*table);
    }
  }
  return found;
}

std::vector<const TableFile*> tablesOverlapping(const DatabaseVersion& version,
                                                std::string_view prefix) {
  std::vector<const TableFile*> found;
  for (const TableFile& table : version.levels[0]) {
    if (overlapsPrefix(table, prefix)) {
      found.push_back(&table);
    }
  }
  for (std::size_t level = 1; level < kLevels; ++level) {
    const std::vector<TableFile>& tables = version.levels[level];
    // Keys that start with prefix sort at or after prefix itself, so the walk begins where prefix
    // would lie and stops at the first table that starts beyond such keys.
    for (auto table = firstEndingFrom(tables, prefix);
         table != tables.end() && overlapsPrefix(*table, prefix); ++table) {
      found.push_back(&*table);
    }
  }
  return found;
}

// A table of the database by its number: NNNNNN.ldb, or NNNNNN.sst where older LevelDB
// named it so.
FileResult<Table> openTable(const std::string& folder, std::uint64_t number) {
  FileResult<Table> table = Table::open(fileIn(folder, numberedName(number, ".ldb")));
  // Only a missing file leads on to the older name; any other failure to open the .ldb is returned
  // as it is.
  if (table.ok() || table.failure().error != ENOENT) {
    return table;
  }
  FileResult<Table> older = Table::open(fileIn(folder, numberedName(number, ".sst")));
  // When neither name exists, the failure reported is the one for the .ldb name.
  return older.ok() || older.failure().error != ENOENT ? std::move(older) : std::move(table);
}

// Keeps, of the entries given, the newest of each key.
class NewestEntries {
 public:
  void offer(Entry entry) {
    // The entry is copied in, not moved, because it is still needed for the comparison when its
    // key is already there.
    auto [at, added] = newest_.try_emplace(entry.key, entry);
    if (!added && isNewer(entry, at->second)) {
      at->second = std::move(entry);
    }
  }
  const std::map<std::string, Entry>& byKey() const { return newest_; }

 private:
  std::map<std::string, Entry> newest_;
};

Record recordOf(const Entry& entry) {
  return {entry.key, entry.value, entry.sequence};
}

}  // namespace

std::string fileIn(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

FileResult<WorldDatabase> WorldDatabase::open(const std::string& folder) {
  FileResult<std::string> manifest = readCurrent(folder);
  if (!manifest.ok()) {
    return manifest.failure();
  }
  const std::string manifestName = fileIn(folder, manifest.value());
  FileResult<DatabaseVersion> version = readManifest(manifestName);
  if (!version.ok()) {
    return version.failure();
  }
  FileResult<DatabaseFile> manifestFile = DatabaseFile::open(manifestName);
  if (!manifestFile.ok()) {
    return manifestFile.failure();
  }
  WorldDatabase db(folder, std::move(version.value()), manifestFile.value().facts());
  // The version must be in place first, and the log list before the highest sequence number is
  // sought, as each step takes the result of the one before.
  FileResult<std::vector<std::uint64_t>> logs = liveLogsIn(folder, db.version_);
  if (!logs.ok()) {
    return logs.failure();
  }
  db.liveLogs_ = std::move(logs.value());
  FileResult<std::uint64_t> highest = highestSequenceInLogs(folder, db.version_, db.liveLogs_);
  if (!highest.ok()) {
    return highest.failure();
  }
  db.highestSequence_ = highest.value();
  return db;
}

FileResult<std::optional<Record>> WorldDatabase::find(std::string_view key) const {
  NewestEntries newest;
  FileResult<std::vector<Entry>> logged =
      entriesInLogs(folder_, liveLogs_, KeyFilter::exactly(key));
  if (!logged.ok()) {
    return logged.failure();
  }
  for (Entry& entry : logged.value()) {
    newest.offer(std::move(entry));
  }
  // The search does not stop at the first table with the key: each candidate is offered, and
  // isNewer decides between them, not the order of reading.
  for (const TableFile* file : tablesHolding(version_, key)) {
    FileResult<Table> table = openTable(folder_, file->number);
    if (!table.ok()) {
      return table.failure();
    }
    FileResult<std::optional<Entry>> entry = table.value().find(key);
    if (!entry.ok()) {
      return entry.failure();
    }
    if (entry.value()) {
      newest.offer(std::move(*entry.value()));
    }
  }
  auto found = newest.byKey().find(std::string(key));
  // A deletion competes like a value and is dropped only here, so it hides older values: a put
  // numbered 5 in a table and a deletion numbered 9 in a log give none.
  if (found == newest.byKey().end() || found->second.deleted) {
    return std::optional<Record>();
  }
  return std::optional<Record>(recordOf(found->second));
}

FileResult<std::vector<Record>> WorldDatabase::findWithPrefix(std::string_view prefix) const {
  NewestEntries newest;
  FileResult<std::vector<Entry>> logged =
      entriesInLogs(folder_, liveLogs_, KeyFilter::startingWith(prefix));
  if (!logged.ok()) {
    return logged.failure();
  }
  for (Entry& entry : logged.value()) {
    newest.offer(std::move(entry));
  }
  for (const TableFile* file : tablesOverlapping(version_, prefix)) {
    FileResult<Table> table = openTable(folder_, file->number);
    if (!table.ok()) {
      return table.failure();
    }
    FileOutcome visited = table.value().visitStartingWith(
        prefix, [&](Entry entry) { newest.offer(std::move(entry)); });
    if (!visited.ok()) {
      return visited.failure();
    }
  }
  std::vector<Record> records;
  // The map is sorted by key, which gives the records their order. Deletions are left out only now
  // that logs and tables have all been merged; skipped earlier, they would let older values
  // reappear.
  for (const auto& [key, entry] : newest.byKey()) {
    if (!entry.deleted) {
      records.push_back(recordOf(entry));
    }
  }
  return records;
}

std::string lockFileOf(const std::string& folder) {
  return fileIn(folder, "LOCK");
}

platform::Status lockDatabase(const std::string& folder) {
  return platform::lockDatabaseFile(lockFileOf(folder));
}

}  // namespace database
