#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database/Encoding.h"
#include "worldfile/FileOutcome.h"

// What the database's MANIFEST says it is: the tables of each of its seven levels, with the
// smallest and largest internal key of each, and the numbers that say which logs are live and
// what the next file and write are numbered. CURRENT names the live MANIFEST.
namespace database {

inline constexpr std::size_t kLevels = 7;
inline constexpr std::string_view kBytewiseComparator = "leveldb.BytewiseComparator";

struct TableFile {
  std::uint64_t number = 0;
  std::uint64_t size = 0;
  Bytes smallest;  // internal keys
  Bytes largest;
};

struct DatabaseVersion {
  std::uint64_t logNumber = 0;      // logs numbered from this one on are live
  std::uint64_t prevLogNumber = 0;  // 0, or a live log below logNumber
  std::uint64_t nextFileNumber = 0;
  std::uint64_t lastSequence = 0;
  // Level 0 newest first (by number: its tables' ranges overlap); the others by smallest key
  // (their tables' ranges do not).
  std::array<std::vector<TableFile>, kLevels> levels;
};

// The version edits of a MANIFEST applied one after another, from an empty database.
class VersionBuilder {
 public:
  // Applies one edit; kNotADatabase when it is damaged or the database orders its keys in a
  // way other than byte by byte (which this tool cannot search).
  platform::Status apply(ByteSpan edit);
  // The version the edits make; kNotADatabase when they never said the numbers every MANIFEST
  // says. The tables move into the version: the builder is spent.
  platform::Result<DatabaseVersion> finish() &&;

 private:
  using Level = std::map<std::uint64_t, TableFile>;

  // A table an edit adds, its keys still in the edit's bytes.
  struct AddedTable {
    std::size_t level = 0;
    std::uint64_t number = 0;
    std::uint64_t size = 0;
    ByteSpan smallest;
    ByteSpan largest;
  };

  // Takes the edit's numbers, and its removals and new tables into removed_ and added_.
  platform::Status parse(ByteSpan edit);
  void remove(std::size_t level, std::uint64_t number);
  void add(const AddedTable& table);

  std::uint64_t logNumber_ = 0;
  std::uint64_t prevLogNumber_ = 0;
  std::uint64_t nextFileNumber_ = 0;
  std::uint64_t lastSequence_ = 0;
  bool haveLogNumber_ = false;
  bool haveNextFileNumber_ = false;
  bool haveLastSequence_ = false;
  std::array<Level, kLevels> levels_;
  // The edit being applied: its removals and its new tables, kept from edit to edit for their
  // room.
  std::vector<std::pair<std::size_t, std::uint64_t>> removed_;
  std::vector<AddedTable> added_;
  // Tables removed, kept with their keys' room for the tables later edits add: a MANIFEST is
  // mostly tables moved from one level to the next, or written again as others.
  std::vector<Level::node_type> spareTables_;
};

// The name of the file CURRENT names (such as "MANIFEST-000002"), without the folder.
FileResult<std::string> readCurrent(const std::string& folder);

// The version the MANIFEST of that name (folder and all) holds.
FileResult<DatabaseVersion> readManifest(const std::string& name);

}  // namespace database
