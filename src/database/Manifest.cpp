#include "database/Manifest.h"

#include <algorithm>
#include <optional>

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

std::optional<std::size_t> levelFrom(ByteReader& reader) {
  const std::optional<std::uint32_t> level = reader.varint32();
  if (!level || *level >= kLevels) {
    return std::nullopt;
  }
  return *level;
}

// An internal key: at least its 8 bytes of sequence and type.
std::optional<Bytes> internalKeyFrom(ByteReader& reader) {
  const std::optional<ByteSpan> key = reader.lengthPrefixed();
  if (!key || key->size() < 8) {
    return std::nullopt;
  }
  return Bytes(key->begin(), key->end());
}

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
    if (record_.size() + fragment.size() > kMaxEditSize) {
      fail(platform::kNotADatabase);
      return;
    }
    putBytes(record_, fragment);
  }
  void finish() override {
    if (error_ == 0) {
      fail(builder_.apply(record_));
    }
    record_.clear();
  }
  void abandon() override { record_.clear(); }

  int error() const { return error_; }

 private:
  void fail(int error) {
    if (error_ == 0) {
      error_ = error;
    }
  }

  VersionBuilder& builder_;
  Bytes record_;
  int error_ = 0;
};

}  // namespace

int VersionBuilder::apply(ByteSpan edit) {
  ByteReader reader(edit);
  std::vector<std::pair<std::size_t, std::uint64_t>> deleted;
  std::vector<std::pair<std::size_t, TableFile>> added;
  while (!reader.empty()) {
    const std::optional<std::uint32_t> tag = reader.varint32();
    if (!tag) {
      return platform::kNotADatabase;
    }
    switch (*tag) {
      case kComparator: {
        const std::optional<ByteSpan> name = reader.lengthPrefixed();
        if (!name || asText(*name) != kBytewiseComparator) {
          return platform::kNotADatabase;
        }
        break;
      }
      case kLogNumber:
      case kNextFileNumber:
      case kLastSequence:
      case kPrevLogNumber: {
        const std::optional<std::uint64_t> number = reader.varint64();
        if (!number) {
          return platform::kNotADatabase;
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
          return platform::kNotADatabase;
        }
        break;
      }
      case kDeletedFile: {
        const std::optional<std::size_t> level = levelFrom(reader);
        const std::optional<std::uint64_t> number = level ? reader.varint64() : std::nullopt;
        if (!number) {
          return platform::kNotADatabase;
        }
        deleted.emplace_back(*level, *number);
        break;
      }
      case kNewFile: {
        const std::optional<std::size_t> level = levelFrom(reader);
        TableFile table;
        std::optional<std::uint64_t> number = level ? reader.varint64() : std::nullopt;
        std::optional<std::uint64_t> size = number ? reader.varint64() : std::nullopt;
        std::optional<Bytes> smallest = size ? internalKeyFrom(reader) : std::nullopt;
        std::optional<Bytes> largest = smallest ? internalKeyFrom(reader) : std::nullopt;
        if (!largest) {
          return platform::kNotADatabase;
        }
        added.emplace_back(*level,
                           TableFile{*number, *size, std::move(*smallest), std::move(*largest)});
        break;
      }
      default:
        return platform::kNotADatabase;
    }
  }
  // As LevelDB applies an edit: its removals first, then its new tables.
  for (const auto& [level, number] : deleted) {
    levels_[level].erase(number);
  }
  for (auto& [level, table] : added) {
    levels_[level].insert_or_assign(table.number, std::move(table));
  }
  return 0;
}

int VersionBuilder::finish(DatabaseVersion& version) const {
  if (!haveLogNumber_ || !haveNextFileNumber_ || !haveLastSequence_) {
    return platform::kNotADatabase;
  }
  version.logNumber = logNumber_;
  version.prevLogNumber = prevLogNumber_;
  version.nextFileNumber = nextFileNumber_;
  version.lastSequence = lastSequence_;
  for (std::size_t level = 0; level < kLevels; ++level) {
    std::vector<TableFile>& tables = version.levels[level];
    tables.clear();
    for (const auto& [number, table] : levels_[level]) {
      tables.push_back(table);
    }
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
  return 0;
}

FileResult<std::string> readCurrent(const std::string& folder) {
  FileResult<DatabaseFile> file = DatabaseFile::open(folder + "/CURRENT");
  if (!file.ok()) {
    return file.failure();
  }
  const std::uint64_t size = file.value().size();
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
  DatabaseVersion version;
  int error = reading.value().firstDamage;
  if (error == 0) {
    error = sink.error();
  }
  if (error == 0) {
    error = builder.finish(version);
  }
  if (error != 0) {
    return FileFailure(FileFailure::Problem::readFailed, name, error);
  }
  return version;
}

}  // namespace database
