// Finding a key costs the same in a world of much terrain as in a new one: only the tables
// whose ranges hold the key are opened, and in each only the one data block that can hold it
// is read. Shown by taking every other table away, and by damaging every other block.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "ScratchFolder.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using database::Record;
using database::WorldDatabase;

class StreamingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new ScratchFolder;
    fixture::makeDatabase(made_->path() / "db", samples::playersInTerrain());
    levelDb_ = new fixture::LevelDbReading(fixture::readWithLevelDb(made_->path() / "db"));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete levelDb_;
  }

  StreamingTest() { fs::copy(made_->path() / "db", "db", fs::copy_options::recursive); }

  static ScratchFolder* made_;
  static fixture::LevelDbReading* levelDb_;
  ScratchFolder world;
  InsideFolder inside{world};
};

ScratchFolder* StreamingTest::made_ = nullptr;
fixture::LevelDbReading* StreamingTest::levelDb_ = nullptr;

// Removes every table of the database but those named.
void keepOnlyTables(const std::vector<std::string>& kept) {
  for (const std::string& table : samples::everyTable("db")) {
    if (std::find(kept.begin(), kept.end(), table) == kept.end()) {
      fs::remove("db/" + table);
    }
  }
}

TEST_F(StreamingTest, FindingAKeyOpensOnlyTheTablesWhoseRangesHoldIt) {
  ASSERT_GT(samples::everyTable("db").size(), 30u) << "the sample has too little terrain";
  for (const std::string& key : {samples::kLocalPlayer, std::string("AutonomousEntities"),
                                 fixture::terrainKey(1234), fixture::terrainKey(3999)}) {
    SCOPED_TRACE(key);
    fs::remove_all("db");
    fs::copy(made_->path() / "db", "db", fs::copy_options::recursive);
    const std::vector<std::string> holding = samples::tablesHolding("db", key);
    EXPECT_LE(holding.size(), 3u);
    keepOnlyTables(holding);
    FileResult<WorldDatabase> db = WorldDatabase::open("db");
    ASSERT_TRUE(db.ok()) << describe(db.failure());
    FileResult<std::optional<Record>> found = db.value().find(key);
    ASSERT_TRUE(found.ok()) << describe(found.failure());
    ASSERT_TRUE(found.value().has_value());
    EXPECT_TRUE(found.value()->value == levelDb_->contents.at(key));
  }
}

TEST_F(StreamingTest, ListingThePlayersOpensOnlyTheTablesWhoseRangesOverlapTheirs) {
  const std::vector<std::string> overlapping =
      samples::tablesOverlapping("db", samples::kServerPrefix);
  EXPECT_LE(overlapping.size(), 4u);
  keepOnlyTables(overlapping);
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  FileResult<std::vector<Record>> players = db.value().findWithPrefix(samples::kServerPrefix);
  ASSERT_TRUE(players.ok()) << describe(players.failure());
  EXPECT_EQ(players.value().size(), 2u);
  for (const Record& player : players.value()) {
    EXPECT_TRUE(player.value == levelDb_->contents.at(player.key)) << player.key;
  }
}

TEST_F(StreamingTest, OnlyTheBlockThatCanHoldTheKeyIsRead) {
  const std::string key = fixture::terrainKey(2001);
  const std::vector<std::string> holding = samples::tablesHolding("db", key);
  ASSERT_FALSE(holding.empty());
  const std::string table = "db/" + holding.back();  // the lowest level's: the most blocks
  const samples::BlockSpan keysBlock = samples::blockHolding(table, key);
  const std::vector<samples::BlockSpan> blocks = samples::dataBlocksOf(table);
  std::string otherKey;
  std::size_t damaged = 0;
  for (const samples::BlockSpan& block : blocks) {
    if (block.offset != keysBlock.offset) {
      samples::flipByte(table, block.offset + block.size / 2);
      ++damaged;
      // Of a block before the last, whose index key lies inside the table's range.
      if (otherKey.empty() && block.offset != blocks.back().offset) {
        otherKey = block.indexKey;
      }
    }
  }
  ASSERT_GT(damaged, 10u);
  FileResult<WorldDatabase> db = WorldDatabase::open("db");
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  FileResult<std::optional<Record>> found = db.value().find(key);
  ASSERT_TRUE(found.ok()) << describe(found.failure());
  ASSERT_TRUE(found.value().has_value());
  EXPECT_TRUE(found.value()->value == levelDb_->contents.at(key));
  // The damage is there for a key whose block it is in.
  FileResult<std::optional<Record>> other = db.value().find(otherKey);
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(describe(other.failure()),
            "Could not read " + table + ": a checksum does not match \n");
}

}  // namespace
