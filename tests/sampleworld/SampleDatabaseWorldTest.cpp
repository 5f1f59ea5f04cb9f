// The sample world folder of today's layout, whose database the project's own code writes: stock
// LevelDB (on a copy) and the tool's reader both find the player in it, and the real tool edits
// it.
#include "SampleDatabaseWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DatabaseFixture.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "database/WorldDatabase.h"
#include "record/PlayerRecord.h"
#include "record/TagTree.h"

namespace {

namespace fs = std::filesystem;

const std::string kLocal(kSampleLocalPlayer);

struct SamplePlayerCase {
  std::string name;
  PlayerRecordOptions player;
};

class SampleDatabaseWorldTest : public ::testing::TestWithParam<SamplePlayerCase> {};

// Each row gives a test name and the player options that both the writer and the expected record
// are built from, so a row needs no expected bytes of its own.
std::vector<SamplePlayerCase> samplePlayerCases() {
  PlayerRecordOptions hurtCreative = samplePlayer();
  hurtCreative.health = 7.0f;
  hurtCreative.playerGameMode = 1;
  // A record longer than a log block goes into the log in fragments.
  PlayerRecordOptions packed = samplePlayer();
  packed.inventory = emptyInventory(54);
  // Each name is 25 + 900 = 925 bytes, so the 54 items carry 49950 bytes of names alone, more than
  // the 32768 bytes of a LevelDB log block.
  for (RecordItem& item : packed.inventory) {
    item.name = "a_block_with_a_long_name_" + std::string(900, 'n');
    item.count = 1;
  }
  return {{"TheSamplePlayer", samplePlayer()},
          {"AHurtPlayerInCreative", hurtCreative},
          {"ARecordOverSeveralLogBlocks", packed}};
}

// The row names become parts of test names, so they must be unique and hold letters and digits
// without spaces.
INSTANTIATE_TEST_SUITE_P(Players, SampleDatabaseWorldTest, ::testing::ValuesIn(samplePlayerCases()),
                         [](const auto& row) { return row.param.name; });

TEST_P(SampleDatabaseWorldTest, StockLevelDbAndTheToolsReaderFindThePlayer) {
  ScratchFolder folder;
  const fs::path world = folder.path() / "world";
  ASSERT_TRUE(writeSampleDatabaseWorld(world, {.levelName = "Sample"}, GetParam().player));
  const Bytes record = playerRecordOf(GetParam().player);
  // Two empty records would compare equal further down, so the expected one has to hold something
  // first.
  ASSERT_GT(record.size(), 0u);
  // Taken before either reader opens the folder, so the comparison at the end covers both of them.
  const std::map<std::string, Bytes> filesBefore = fixture::databaseFiles(world / "db");

  const fixture::LevelDbReading stock = fixture::readWithLevelDb(world / "db");
  ASSERT_EQ(stock.error, "");
  ASSERT_EQ(stock.contents.size(), 1u);
  EXPECT_EQ(stock.contents.begin()->first, kLocal);
  EXPECT_EQ(stock.contents.begin()->second, record);

  FileResult<database::WorldDatabase> db = database::WorldDatabase::open((world / "db").string());
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  FileResult<std::optional<database::Record>> found = db.value().find(kLocal);
  ASSERT_TRUE(found.ok()) << describe(found.failure());
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->value, record);
  // LevelDB numbers its changes from 1. The sample is a single put, so the record's number and the
  // highest in the database are both 1.
  EXPECT_EQ(found.value()->sequence, 1u);
  EXPECT_EQ(db.value().highestSequence(), 1u);
  EXPECT_EQ(db.value().nextFileNumber(), 4u);

  // Neither reading changed a file.
  EXPECT_EQ(fixture::databaseFiles(world / "db"), filesBefore);
  EXPECT_EQ(folder.read("world/level.dat"),
            makeSampleWorld({.levelName = "Sample", .layout = WorldLayout::today}));
}

TEST(SampleDatabaseWorld, TheToolShowsAndEditsItsPlayer) {
  ScratchFolder folder;
  ASSERT_TRUE(writeSampleDatabaseWorld(folder.path(), {}, samplePlayer()));
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  transcript::SummaryLines lines;
  // The writer got default options but stores today's layout in level.dat, so the expected size
  // has to be computed with that layout set. The default layout would give another size.
  lines.size = std::to_string(makeSampleWorld({.layout = WorldLayout::today}).size());
  EXPECT_EQ(run.output, transcript::upToMenu(lines) + transcript::kSettingQuestion +
                            transcript::kHealthQuestion + transcript::kHealthDoneInDatabase);
  EXPECT_EQ(run.exitStatus, 0);

  // Read back with stock LevelDB and not with the tool's own reader, so an error that the tool's
  // reading and writing share would still show.
  const std::optional<Bytes> after = fixture::getWithLevelDb(folder.path() / "db", kLocal);
  ASSERT_TRUE(after.has_value());
  tagtree::Parsed tree = tagtree::parse(*after);
  ASSERT_TRUE(tree.ok());
  EXPECT_EQ(PlayerRecord(tree.value()).health(), 30.0f);
}

TEST(SampleDatabaseWorld, AFolderWithAWorldIsLeftAlone) {
  // Either of the two alone must make the writer refuse, so each gets its own folder with nothing
  // else in it.
  for (const std::string held : {"level.dat", "db"}) {
    ScratchFolder folder;
    if (held == "db") {
      fs::create_directory(folder.path() / "db");
    } else {
      folder.write(held, {1, 2, 3});
    }
    EXPECT_FALSE(writeSampleDatabaseWorld(folder.path(), {}, samplePlayer())) << held;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    // A single name in the list shows that the refusal came before the missing half was created.
    // With one entry the unspecified order of directory_iterator does not matter.
    EXPECT_EQ(names, std::vector<std::string>{held});
    if (held == "level.dat") {
      EXPECT_EQ(folder.read(held), (Bytes{1, 2, 3}));
    } else {
      EXPECT_TRUE(fs::is_empty(folder.path() / "db"));
    }
  }
}

}  // namespace
