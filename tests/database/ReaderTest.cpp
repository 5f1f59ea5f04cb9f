// The reader held to stock LevelDB's answers: every key of a database LevelDB made, found as
// LevelDB's Get finds it, and the players' keys listed as LevelDB's iterator lists them; then
// the same databases with their blocks compressed as the game compresses them, which stock
// LevelDB cannot read, read by the tool to the same answers.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CompressedTables.h"
#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "ScratchFolder.h"
#include "database/Decompress.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using database::Record;
using database::WorldDatabase;
using fixture::BlockPacking;

struct Sample {
  std::string name;
  fixture::DatabaseContents (*contents)();
};

std::ostream& operator<<(std::ostream& out, const Sample& sample) {
  return out << sample.name;
}

const std::vector<Sample> kSamples = {
    {"Players", samples::players},
    {"PlayersInTerrain", samples::playersInTerrain},
};

std::map<std::string, Bytes> startingWith(const std::map<std::string, Bytes>& contents,
                                          const std::string& prefix) {
  std::map<std::string, Bytes> found;
  for (const auto& [key, value] : contents) {
    if (key.compare(0, prefix.size(), prefix) == 0) {
      found[key] = value;
    }
  }
  return found;
}

WorldDatabase opened(const fs::path& folder) {
  FileResult<WorldDatabase> db = WorldDatabase::open(folder.string());
  if (!db.ok()) {
    ADD_FAILURE() << describe(db.failure());
    throw std::runtime_error("the database did not open");
  }
  return std::move(db.value());
}

// Checks every key of the sample, and the prefix listings, against what LevelDB read.
void expectSameAnswers(const fs::path& folder, const fixture::DatabaseContents& contents,
                       const std::map<std::string, Bytes>& levelDb) {
  const WorldDatabase db = opened(folder);
  for (const std::string& key : samples::keysToFind(contents)) {
    SCOPED_TRACE("key \"" + key + "\"");
    FileResult<std::optional<Record>> found = db.find(key);
    ASSERT_TRUE(found.ok()) << describe(found.failure());
    auto expected = levelDb.find(key);
    if (expected == levelDb.end()) {
      EXPECT_FALSE(found.value().has_value()) << "found a value LevelDB does not have";
    } else {
      ASSERT_TRUE(found.value().has_value()) << "not found";
      EXPECT_EQ(found.value()->key, key);
      EXPECT_TRUE(found.value()->value == expected->second) << "another value";
    }
  }
  for (const std::string& prefix : {samples::kServerPrefix, std::string("~"), std::string()}) {
    SCOPED_TRACE("prefix \"" + prefix + "\"");
    FileResult<std::vector<Record>> listed = db.findWithPrefix(prefix);
    ASSERT_TRUE(listed.ok()) << describe(listed.failure());
    std::map<std::string, Bytes> got;
    std::vector<std::string> order;
    for (const Record& record : listed.value()) {
      got[record.key] = record.value;
      order.push_back(record.key);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && got.size() == order.size());
    const std::map<std::string, Bytes> expected = startingWith(levelDb, prefix);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the listing differs from LevelDB's";
  }
}

class ReaderTest : public ::testing::TestWithParam<Sample> {};

TEST_P(ReaderTest, FindsWhatLevelDbFinds) {
  ScratchFolder world;
  const fs::path folder = world.path() / "db";
  const fixture::DatabaseContents contents = GetParam().contents();
  fixture::makeDatabase(folder, contents);
  const fixture::LevelDbReading levelDb = fixture::readWithLevelDb(folder);
  ASSERT_EQ(levelDb.error, "");
  // The sample is what it says: values in the log alone, and deletions of both kinds.
  EXPECT_TRUE(levelDb.contents.at(samples::kLocalPlayer) ==
              samples::valueOf("local in the log", 4000));
  EXPECT_EQ(startingWith(levelDb.contents, samples::kServerPrefix).size(), 2u);
  expectSameAnswers(folder, contents, levelDb.contents);
  // LevelDB's own Get, as a check on the iterator's answers.
  for (const std::string& key : {samples::kLocalPlayer, std::string("player_servers")}) {
    EXPECT_TRUE(fixture::getWithLevelDb(folder, key) == levelDb.contents.at(key)) << key;
  }
}

TEST_P(ReaderTest, ReadsTheTablesAsTheGameCompressesThem) {
  struct Twin {
    std::string name;
    std::vector<BlockPacking> packings;
    std::size_t onlyEvery;
  };
  const std::vector<Twin> twins = {
      {"stored as they are, by the tests' own writer", {BlockPacking::none}, 1},
      {"zlib", {BlockPacking::zlib}, 1},
      {"raw deflate", {BlockPacking::rawDeflate}, 1},
      {"zstd", {BlockPacking::zstd}, 1},
      {"raw deflate and zlib in turn, every other table",
       {BlockPacking::rawDeflate, BlockPacking::zlib, BlockPacking::none},
       2},
      {"all four in turn",
       {BlockPacking::zstd, BlockPacking::rawDeflate, BlockPacking::none, BlockPacking::zlib},
       1},
  };
  const fixture::DatabaseContents contents = GetParam().contents();
  ScratchFolder made;
  fixture::makeDatabase(made.path() / "db", contents);
  const fixture::LevelDbReading levelDb = fixture::readWithLevelDb(made.path() / "db");
  ASSERT_EQ(levelDb.error, "");
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.name);
    // A build may make zstd blocks for the tests and still read none (ZORV_WITH_ZSTD off).
    const auto readable = [](BlockPacking packing) {
      return fixture::canPack(packing) && (packing != BlockPacking::zstd ||
                                           database::canUnpack(database::BlockCompression::zstd));
    };
    if (!std::all_of(twin.packings.begin(), twin.packings.end(), readable)) {
      std::cout << "[ skipped  ] " << twin.name << ": this build has no zstd\n";
      continue;
    }
    ScratchFolder world;
    fs::copy(made.path() / "db", world.path() / "db", fs::copy_options::recursive);
    fixture::rewriteTables(world.path() / "db", twin.packings, twin.onlyEvery);
    if (twin.packings == std::vector<BlockPacking>{BlockPacking::none}) {
      // The tests' writer writes tables stock LevelDB reads as its own.
      const fixture::LevelDbReading rewritten = fixture::readWithLevelDb(world.path() / "db");
      EXPECT_EQ(rewritten.error, "");
      EXPECT_TRUE(rewritten.contents == levelDb.contents);
    }
    expectSameAnswers(world.path() / "db", contents, levelDb.contents);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ReaderTest, ::testing::ValuesIn(kSamples),
                         [](const auto& sample) { return sample.param.name; });

}  // namespace
