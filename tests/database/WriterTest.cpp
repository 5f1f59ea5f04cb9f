// Writing a record back as LevelDB writes a put: stock LevelDB, opened on a copy of the result,
// reads the new value and every other key as it was; every file that was there is byte for byte
// as it was, and the one new file is a log numbered above every other.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "ScratchFolder.h"
#include "database/FileNames.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using database::Record;
using database::WorldDatabase;

using Files = std::map<std::string, Bytes>;

struct WriteCase {
  std::string name;
  fixture::DatabaseContents (*contents)();
  std::string key;
  std::size_t valueSize;
};

std::ostream& operator<<(std::ostream& out, const WriteCase& write) {
  return out << write.name;
}

const std::string kServerPlayer = samples::kServerPrefix + "0a6e3c5e-0000-4000-8000-00000000000a";
const std::string kDeletedPlayer = samples::kServerPrefix + "0b6e3c5e-0000-4000-8000-00000000000b";

const std::vector<WriteCase> kWriteCases = {
    {"LocalPlayerOfTheLog", samples::players, samples::kLocalPlayer, 5000},
    {"ServerPlayerOfATable", samples::players, kServerPlayer, 2500},
    {"DeletedPlayer", samples::players, kDeletedPlayer, 700},
    {"NewPlayer", samples::players, samples::kServerPrefix + "new", 3000},
    {"EmptyValue", samples::players, samples::kLocalPlayer, 0},
    {"ValueAcrossThreeLogBlocks", samples::players, samples::kLocalPlayer, 80 * 1024},
    {"AmongTerrain", samples::playersInTerrain, samples::kLocalPlayer, 8000},
};

// The number above every number of the folder's files and the MANIFEST's next file number.
std::uint64_t numberAboveAll(const Files& files, std::uint64_t nextFileNumber) {
  std::uint64_t highest = nextFileNumber;
  for (const auto& [name, bytes] : files) {
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && name[digits] == '.') {
      highest = std::max<std::uint64_t>(highest, std::stoull(name.substr(0, digits)));
    } else if (name.rfind("MANIFEST-", 0) == 0) {
      highest = std::max<std::uint64_t>(highest, std::stoull(name.substr(9)));
    }
  }
  return highest + 1;
}

// Checks the folder after a write of key = value that made newLog: the files before and the
// log, the files before unchanged, and the contents LevelDB read before with key's value new.
void expectWritten(const Files& before, const std::map<std::string, Bytes>& levelDbBefore,
                   const std::string& key, const Bytes& value, const std::string& newLog) {
  Files after = fixture::databaseFiles("db");
  ASSERT_EQ(after.count(newLog), 1u) << newLog << " is not there";
  after.erase(newLog);
  EXPECT_EQ(after.size(), before.size()) << "files came or went";
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(after.count(name) == 1 && after.at(name) == bytes) << name << " changed";
  }
  std::map<std::string, Bytes> expected = levelDbBefore;
  expected[key] = value;
  const fixture::LevelDbReading levelDb = fixture::readWithLevelDb("db");
  ASSERT_EQ(levelDb.error, "");
  EXPECT_TRUE(fixture::getWithLevelDb("db", key) == value) << "LevelDB's Get reads another value";
  EXPECT_TRUE(levelDb.contents == expected) << "LevelDB reads other keys or values";
}

class WriterTest : public ::testing::TestWithParam<WriteCase> {
 protected:
  ScratchFolder world;
  InsideFolder inside{world};
};

TEST_P(WriterTest, StockLevelDbReadsTheNewValueAndNothingElseChanged) {
  const WriteCase& write = GetParam();
  fixture::makeDatabase("db", write.contents());
  const Files before = fixture::databaseFiles("db");
  const fixture::LevelDbReading levelDbBefore = fixture::readWithLevelDb("db");
  ASSERT_EQ(levelDbBefore.error, "");
  const Bytes value = samples::valueOf("written", write.valueSize);

  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  const std::uint64_t highest = db.value().highestSequence();
  FileResult<std::string> log = database::writeRecord(db.value(), write.key, value);
  ASSERT_TRUE(log.ok()) << describe(log.failure());
  const std::string expectedLog =
      database::numberedName(numberAboveAll(before, db.value().nextFileNumber()), ".log");
  EXPECT_EQ(log.value(), "db/" + expectedLog);
  expectWritten(before, levelDbBefore.contents, write.key, value, expectedLog);

  // The tool's own reader, on the database as it is now, finds it too, as the newest write.
  FileResult<WorldDatabase> again = WorldDatabase::open("db");
  ASSERT_TRUE(again.ok()) << describe(again.failure());
  FileResult<std::optional<Record>> found = again.value().find(write.key);
  ASSERT_TRUE(found.ok() && found.value()) << "not found again";
  EXPECT_TRUE(found.value()->value == value);
  EXPECT_EQ(found.value()->sequence, highest + 1);
  EXPECT_EQ(again.value().highestSequence(), highest + 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriterTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& write) { return write.param.name; });

class WritesTest : public ::testing::Test {
 protected:
  ScratchFolder world;
  InsideFolder inside{world};
};

// A second write through the same opened database reads the logs again: it takes the next
// number and the next sequence, and its value is the one read.
TEST_F(WritesTest, ASecondWriteComesAfterTheFirst) {
  fixture::makeDatabase("db", samples::players());
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  const Bytes first = samples::valueOf("first", 3000);
  const Bytes second = samples::valueOf("second", 3000);
  FileResult<std::string> one = database::writeRecord(db.value(), samples::kLocalPlayer, first);
  FileResult<std::string> two = database::writeRecord(db.value(), samples::kLocalPlayer, second);
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_LT(one.value(), two.value());
  EXPECT_TRUE(fixture::getWithLevelDb("db", samples::kLocalPlayer) == second);
  FileResult<WorldDatabase> again = WorldDatabase::open("db");
  ASSERT_TRUE(again.ok());
  FileResult<std::optional<Record>> found = again.value().find(samples::kLocalPlayer);
  ASSERT_TRUE(found.ok() && found.value());
  EXPECT_TRUE(found.value()->value == second);
  EXPECT_EQ(found.value()->sequence, db.value().highestSequence() + 2);
}

// Files LevelDB numbered and left behind (the output of a compaction it stopped, the temporary
// file of a killed write) are numbered below the new log, and LevelDB removes them itself.
TEST_F(WritesTest, TheNewLogIsNumberedAboveFilesTheDatabaseLeftBehind) {
  fixture::makeDatabase("db", samples::players());
  world.write("db/000950.ldb", toBytes("the output of a stopped compaction"));
  world.write("db/0000000999.dbtmp", toBytes("a killed write"));
  world.write("db/001200.bak", toBytes("no file of LevelDB's"));
  const Files before = fixture::databaseFiles("db");
  const fixture::LevelDbReading levelDbBefore = fixture::readWithLevelDb("db");
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  ASSERT_TRUE(db.ok());
  const Bytes value = samples::valueOf("new", 100);
  FileResult<std::string> log = database::writeRecord(db.value(), samples::kLocalPlayer, value);
  ASSERT_TRUE(log.ok()) << describe(log.failure());
  EXPECT_EQ(log.value(), "db/001000.log");
  expectWritten(before, levelDbBefore.contents, samples::kLocalPlayer, value, "001000.log");
}

}  // namespace
