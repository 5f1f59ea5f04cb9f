/*
 * Turns a MANIFEST into the tables and numbers of a database version. readManifest has readLog
 * pass each record's fragments to a ManifestSink, which joins them and gives every whole record to
 * VersionBuilder::apply as one edit, until one fails. apply parses the whole edit before it
 * changes a table, and finish, called once after the last edit, sorts the tables into a
 * DatabaseVersion. Keys parsed from an edit are spans into the sink's record, so they are copied
 * before it is cleared. readCurrent stands apart and gives a bare name, which needs its folder
 * before readManifest can take it.
 */
#include "database/Manifest.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "database/DatabaseFile.h"
#include "database/InternalKey.h"
#include "database/LogFormat.h"
#include "platform/Errors.h"

namespace database {

namespace {

// The tags of a version edit's fields.
enum EditTag : std::uint32_t {
  kComparator = 1,
  kLogNumber = 2,
  kNextFileNumber = 3,
  kLastSequence = 4,
  kCompactPointer = 5,
  kDeletedFile = 6,
  kNewFile = 7,
  kPrevLogNumber = 9,
};

// CURRENT holds a name and a line end; anything much longer is no CURRENT.
constexpr std::size_t kMaxCurrentSize = 4096;
// A MANIFEST record is one version edit: a few bytes for each table it adds or removes.
constexpr std::size_t kMaxEditSize = std::size_t{64} << 20;

// The level becomes an index into levels_, which has kLevels elements: 6 passes, 7 is refused.
std::optional<std::size_t> levelFrom(ByteReader& reader) {
  const std::optional<std::uint32_t> level = reader.varint32();
  if (!level || *level >= kLevels) {
    return std::nullopt;
  }
  return *level;
}

// An internal key: at least its 8 bytes of sequence and type. It stays in the edit's bytes.
std::optional<ByteSpan> internalKeyFrom(ByteReader& reader) {
  const std::optional<ByteSpan> key = reader.lengthPrefixed();
  if (!key || key->size() < 8) {
    return std::nullopt;
  }
  return key;
}

// Refuses a name that could lead out of the folder it is joined to. The view is given its length
// of 4 because its last character is a NUL, where a plain literal would end.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Gathers the records of the MANIFEST and applies each once it is whole.
class ManifestSink : public LogRecordSink {
 public:
  explicit ManifestSink(VersionBuilder& builder) : builder_(builder) {}

  void start() override { record_.clear(); }
  void take(ByteSpan fragment) override {
    // Checked before the bytes are added, so record_ never grows past the limit. The status set
    // here also keeps finish from applying the record without this fragment.
    if (record_.size() + fragment.size() > kMaxEditSize) {
      fail(platform::kNotADatabase);
      return;
    }
    putBytes(record_, fragment);
  }
  void finish() override {
    if (applied_.ok()) {
      applied_ = builder_.apply(record_);
    }
    record_.clear();
  }
  void abandon() override { record_.clear(); }

  // How applying the edits went: the first that failed, if one did.
  const platform::Status& applied() const { return applied_; }

 private:
  void fail(int error) {
    if (applied_.ok()) {
      applied_ = platform::Error{error};
    }
  }

  VersionBuilder& builder_;
  Bytes record_;
  platform::Status applied_;
};

}  // namespace

// An edit found damaged halfway changes no table, but the numbers read before the damage stay, so
// a builder whose apply failed is not to be finished.
platform::Status VersionBuilder::apply(ByteSpan edit) {
  if (platform::Status parsed = parse(edit); !parsed.ok()) {
    return parsed;
  }
  // As LevelDB applies an edit: its removals first, then its new tables.
  for (const auto& [level, number] : removed_) {
    // With removals first, an edit that removes table 12 from a level and adds 12 there again ends
    // with the new table.
    remove(level, number);
  }
  for (const AddedTable& table : added_) {
    add(table);
  }
  return {};
}

platform::Status VersionBuilder::parse(ByteSpan edit) {
  ByteReader reader(edit);
  removed_.clear();
  added_.clear();
  while (!reader.empty()) {
    const std::optional<std::uint32_t> tag = reader.varint32();
    if (!tag) {
      return platform::Error{platform::kNotADatabase};
    }
    switch (*tag) {
      case kComparator: {
        const std::optional<ByteSpan> name = reader.lengthPrefixed();
        if (!name || asText(*name) != kBytewiseComparator) {
          return platform::Error{platform::kNotADatabase};
        }
        break;
      }
      case kLogNumber:
      case kNextFileNumber:
      case kLastSequence:
      case kPrevLogNumber: {
        // A later edit's number replaces an earlier one's. A previous log number that is never
        // given stays 0, and finish does not ask for it.
        const std::optional<std::uint64_t> number = reader.varint64();
        if (!number) {
          return platform::Error{platform::kNotADatabase};
        }
        if (*tag == kLogNumber) {
          logNumber_ = *number;
          haveLogNumber_ = true;
        } else if (*tag == kNextFileNumber) {
          nextFileNumber_ = *number;
          haveNextFileNumber_ = true;
        } else if (*tag == kLastSequence) {
          lastSequence_ = *number;
          haveLastSequence_ = true;
        } else {
          prevLogNumber_ = *number;
        }
        break;
      }
      case kCompactPointer: {
        // Where the next compaction of a level starts: nothing a reader needs.
        if (!levelFrom(reader) || !internalKeyFrom(reader)) {
          return platform::Error{platform::kNotADatabase};
        }
        break;
      }
      case kDeletedFile: {
        const std::optional<std::size_t> level = levelFrom(reader);
        const std::optional<std::uint64_t> number = level ? reader.varint64() : std::nullopt;
        if (!number) {
          return platform::Error{platform::kNotADatabase};
        }
        removed_.emplace_back(*level, *number);
        break;
      }
      case kNewFile: {
        const std::optional<std::size_t> level = levelFrom(reader);
        // Each field is read only if the one before it was, so the single test of largest covers
        // all five.
        const std::optional<std::uint64_t> number = level ? reader.varint64() : std::nullopt;
        const std::optional<std::uint64_t> size = number ? reader.varint64() : std::nullopt;
        const std::optional<ByteSpan> smallest = size ? internalKeyFrom(reader) : std::nullopt;
        const std::optional<ByteSpan> largest = smallest ? internalKeyFrom(reader) : std::nullopt;
        if (!largest) {
          return platform::Error{platform::kNotADatabase};
        }
        added_.push_back({*level, *number, *size, *smallest, *largest});
        break;
      }
      default:
        // A field does not say how long it is, so one with an unknown tag cannot be stepped over.
        return platform::Error{platform::kNotADatabase};
    }
  }
  return {};
}

void VersionBuilder::remove(std::size_t level, std::uint64_t number) {
  if (Level::node_type table = levels_[level].extract(number)) {
    spareTables_.push_back(std::move(table));
  }
}

void VersionBuilder::add(const AddedTable& table) {
  Level& level = levels_[table.level];
  // Either the table's own entry or the one a new entry goes before: with 5 and 9 in the level, 7
  // gives 9.
  auto at = level.lower_bound(table.number);
  if (at == level.end() || at->first != table.number) {
    if (spareTables_.empty()) {
      at = level.try_emplace(at, table.number);
    } else {
      Level::node_type spare = std::move(spareTables_.back());
      spareTables_.pop_back();
      spare.key() = table.number;
      at = level.insert(at, std::move(spare));
    }
  }
  // A table the level already has under this number gives way to the new one.
  TableFile& file = at->second;
  // Every field is set, since a spare node still holds the removed table's values. assign copies
  // the keys out of the edit's bytes.
  file.number = table.number;
  file.size = table.size;
  file.smallest.assign(table.smallest.begin(), table.smallest.end());
  file.largest.assign(table.largest.begin(), table.largest.end());
}

platform::Result<DatabaseVersion> VersionBuilder::finish() && {
  if (!haveLogNumber_ || !haveNextFileNumber_ || !haveLastSequence_) {
    return platform::Error{platform::kNotADatabase};
  }
  DatabaseVersion version;
  version.logNumber = logNumber_;
  version.prevLogNumber = prevLogNumber_;
  version.nextFileNumber = nextFileNumber_;
  version.lastSequence = lastSequence_;
  for (std::size_t level = 0; level < kLevels; ++level) {
    std::vector<TableFile>& tables = version.levels[level];
    tables.clear();
    tables.reserve(levels_[level].size());
    for (auto& [number, table] : levels_[level]) {
      tables.push_back(std::move(table));
    }
    // The maps run from the lowest number up, so level 0 is turned round: 4 and 7 become 7 and 4.
    // In the other levels the number decides between equal smallest keys.
    if (level == 0) {
      std::sort(tables.begin(), tables.end(),
                [](const TableFile& a, const TableFile& b) { return a.number > b.number; });
    } else {
      std::sort(tables.begin(), tables.end(), [](const TableFile& a, const TableFile& b) {
        const int order = compareInternalKeys(a.smallest, b.smallest);
        return order != 0 ? order < 0 : a.number < b.number;
      });
    }
  }
  return version;
}

FileResult<std::string> readCurrent(const std::string& folder) {
  FileResult<DatabaseFile> file = DatabaseFile::open(folder + "/CURRENT");
  if (!file.ok()) {
    return file.failure();
  }
  const std::uint64_t size = file.value().size();
  // The shortest content allowed is one character and the line end.
  if (size < 2 || size > kMaxCurrentSize) {
    return file.value().failure(platform::kNotADatabase);
  }
  FileResult<Bytes> text = file.value().read(0, static_cast<std::size_t>(size));
  if (!text.ok()) {
    return text.failure();
  }
  std::string name(asText(text.value()));
  if (name.back() != '\n') {
    return file.value().failure(platform::kNotADatabase);
  }
  name.pop_back();
  if (!isPlainFileName(name)) {
    return file.value().failure(platform::kNotADatabase);
  }
  return name;
}

FileResult<DatabaseVersion> readManifest(const std::string& name) {
  VersionBuilder builder;
  ManifestSink sink(builder);
  FileResult<LogReading> reading = readLog(name, sink);
  if (!reading.ok()) {
    return reading.failure();
  }
  // With a damaged edit dropped, the others could give a wrong set of tables, so the whole
  // MANIFEST is refused. A file that merely ends inside a record sets no damage and gives the
  // version up to its last whole edit.
  if (const int damage = reading.value().firstDamage; damage != 0) {
    return FileFailure(FileFailure::Problem::readFailed, name, damage);
  }
  if (!sink.applied().ok()) {
    return FileFailure(FileFailure::Problem::readFailed, name, sink.applied().error());
  }
  platform::Result<DatabaseVersion> version = std::move(builder).finish();
  if (!version.ok()) {
    return FileFailure(FileFailure::Problem::readFailed, name, version.error());
  }
  return std::move(version.value());
}

}  // namespace database
