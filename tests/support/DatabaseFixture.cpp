#include "DatabaseFixture.h"

#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/write_batch.h>

#include <cstdio>
#include <stdexcept>

namespace fixture {

namespace {

namespace fs = std::filesystem;

leveldb::Slice sliceOf(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void check(const leveldb::Status& status, const std::string& what) {
  if (!status.ok()) {
    throw std::runtime_error(what + ": " + status.ToString());
  }
}

// The key of the last terrain entry and one past every key: a range no fixture's keys fall in.
const std::string kBeyondEveryKey = "\xff\xff\xff\xff";

}  // namespace

LevelDbWriter::LevelDbWriter(const fs::path& folder, const LevelDbOptions& options) {
  leveldb::Options settings;
  settings.create_if_missing = true;
  settings.error_if_exists = true;
  settings.compression = leveldb::kNoCompression;
  settings.write_buffer_size = options.writeBufferSize;
  settings.max_file_size = options.maxFileSize;
  settings.block_size = options.blockSize;
  leveldb::DB* db = nullptr;
  check(leveldb::DB::Open(settings, folder.string(), &db),
        "making a database in " + folder.string());
  db_.reset(db);
}

LevelDbWriter::~LevelDbWriter() = default;

void LevelDbWriter::put(const std::string& key, const Bytes& value) {
  check(db_->Put(leveldb::WriteOptions(), key, sliceOf(value)), "put " + key);
}

void LevelDbWriter::remove(const std::string& key) {
  check(db_->Delete(leveldb::WriteOptions(), key), "delete " + key);
}

void LevelDbWriter::compactAll() {
  db_->CompactRange(nullptr, nullptr);
}

void LevelDbWriter::flushLog() {
  // A compaction of a range that holds no key: LevelDB writes its memory table out first, and
  // has nothing else to do.
  const leveldb::Slice beyond(kBeyondEveryKey);
  db_->CompactRange(&beyond, &beyond);
}

void LevelDbWriter::close() {
  db_.reset();
}

std::string terrainKey(std::size_t n) {
  char key[32];
  std::snprintf(key, sizeof key, "terrain-%06zu", n);
  return key;
}

Bytes terrainValue(std::size_t n, std::size_t size) {
  Bytes value(size);
  for (std::size_t i = 0; i < size; ++i) {
    value[i] = static_cast<std::uint8_t>((n * 131 + i * 7 + i / 3) & 0xff);
  }
  return value;
}

void makeDatabase(const fs::path& folder, const DatabaseContents& contents) {
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path());
  }
  LevelDbWriter db(folder, contents.options);
  // Terrain in three rounds: all of it, then every odd key again, then every even one. Written
  // in key order, each of the first round's tables holds keys no table has yet, and LevelDB
  // puts it on level 2; the second round's overlap those and go on level 1, the third's on
  // level 0 (and LevelDB's own compactions move some down): several tables on each level,
  // newer values above older ones.
  for (std::size_t round = 0; round < 3 && contents.terrainKeys > 0; ++round) {
    const std::size_t first = round == 0 ? 0 : round % 2;
    const std::size_t step = round == 0 ? 1 : 2;
    for (std::size_t n = first; n < contents.terrainKeys; n += step) {
      db.put(terrainKey(n), terrainValue(n + round, contents.terrainValueSize));
    }
    db.flushLog();
  }
  for (const auto& [key, value] : contents.inTables) {
    db.put(key, value);
  }
  db.flushLog();
  for (const std::string& key : contents.deletedInTables) {
    db.remove(key);
  }
  if (!contents.deletedInTables.empty()) {
    db.flushLog();
  }
  for (const auto& [key, value] : contents.inLog) {
    db.put(key, value);
  }
  for (const std::string& key : contents.deletedInLog) {
    db.remove(key);
  }
  db.close();
}

namespace {

// A copy of the database in a scratch folder of its own, for LevelDB to open.
class DatabaseCopy {
 public:
  explicit DatabaseCopy(const fs::path& folder) {
    fs::copy(folder, scratch_.path() / "db", fs::copy_options::recursive);
  }
  std::string path() const { return (scratch_.path() / "db").string(); }

 private:
  ScratchFolder scratch_;
};

Bytes bytesOf(const leveldb::Slice& slice) {
  return Bytes(slice.data(), slice.data() + slice.size());
}

}  // namespace

LevelDbReading readWithLevelDb(const fs::path& folder) {
  DatabaseCopy copy(folder);
  leveldb::Options settings;
  leveldb::DB* opened = nullptr;
  leveldb::Status status = leveldb::DB::Open(settings, copy.path(), &opened);
  LevelDbReading reading;
  if (!status.ok()) {
    reading.error = status.ToString();
    return reading;
  }
  std::unique_ptr<leveldb::DB> db(opened);
  leveldb::ReadOptions options;
  options.verify_checksums = true;
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(options));
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    reading.contents[it->key().ToString()] = bytesOf(it->value());
  }
  if (!it->status().ok()) {
    reading.error = it->status().ToString();
  }
  return reading;
}

std::optional<Bytes> getWithLevelDb(const fs::path& folder, const std::string& key) {
  DatabaseCopy copy(folder);
  leveldb::DB* opened = nullptr;
  check(leveldb::DB::Open(leveldb::Options(), copy.path(), &opened),
        "opening a copy of " + folder.string());
  std::unique_ptr<leveldb::DB> db(opened);
  std::string value;
  leveldb::ReadOptions options;
  options.verify_checksums = true;
  leveldb::Status status = db->Get(options, key, &value);
  if (status.IsNotFound()) {
    return std::nullopt;
  }
  check(status, "Get " + key);
  return Bytes(value.begin(), value.end());
}

std::map<std::string, Bytes> databaseFiles(const fs::path& folder) {
  return filesIn(folder);
}

}  // namespace fixture
