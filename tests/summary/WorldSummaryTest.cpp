#include "summary/WorldSummary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "console/Console.h"

namespace {

using namespace std::string_literals;
using Field = std::optional<std::uint8_t>;

WorldSummary scan(const std::string& world) {
  ScratchFolder folder;
  InsideFolder inside(folder);
  folder.write("level.dat", toBytes(world));
  OrFailure<WorldSummary> scanned = scanSummary();
  if (!scanned.ok()) {
    ADD_FAILURE() << describe(scanned.failure());
    return {};
  }
  return scanned.value();
}

struct Expected {
  Field gameMode;
  std::string levelName;
  Field health;
  Field x, y, z;
};

void expectSummary(const std::string& world, const Expected& expected, const std::string& name) {
  WorldSummary s = scan(world);
  EXPECT_EQ(s.gameMode, expected.gameMode) << name;
  EXPECT_EQ(s.levelName, expected.levelName) << name;
  EXPECT_EQ(s.healthHalfHearts, expected.health) << name;
  EXPECT_EQ(s.spawnX, expected.x) << name;
  EXPECT_EQ(s.spawnY, expected.y) << name;
  EXPECT_EQ(s.spawnZ, expected.z) << name;
}

const std::string kFullWorld =
    "\x03\x08GameType\x02\x00\x00\x00"
    "\x08\x09LevelName\x05\x00Hello\x03\x08Platform"
    "\x02\x06Health\x13\x00"
    "\x03\x06SpawnX\x80\x00\x00\x00\x03\x06SpawnY\x40\x00\x00\x00\x03\x06SpawnZ\x82\x00"s;

TEST(WorldSummaryTest, FindsTheFieldsInOneOrderedPass) {
  const std::string longName(120, 'n');
  struct Case {
    std::string name;
    std::string world;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"full world", kFullWorld, {2, "Hello", 19, 128, 64, 130}},
      {"empty file", "", {{}, "", {}, {}, {}, {}}},
      {"name before game type",
       "LevelName\x02\x00Hi\x03GameType\x01Health\x14SpawnX\x01SpawnZ\x02"s,
       {1, "", {}, {}, {}, {}}},
      {"name holding a zero byte",
       "GameType\x00LevelName..A\x00"
       "B\x03"s,
       {0, "A\0B"s, {}, {}, {}, {}}},
      {"name cut at the field",
       "GameType\x01LevelName.."s + longName + "\x03Health\x14"s,
       {1, std::string(99, 'n'), 20, {}, {}, {}}},
      {"file ends inside the name", "GameType\x01LevelName..abc"s, {1, "abc", {}, {}, {}, {}}},
      {"file ends after a tag", "GameType"s, {{}, "", {}, {}, {}, {}}},
      {"zero Z goes on",
       "GameType\x00LevelName..\x03Health\x00SpawnX\x05SpawnZ\x00SpawnX\x07SpawnY\x08SpawnZ\x09SpawnX\x0a"s,
       {0, "", 0, 7, 8, 9}},
      {"unknown axis letters are skipped",
       "GameType\x00LevelName..\x03Health\x02SpawnQ\x05SpawnY\x06"s,
       {0, "", 2, {}, 6, {}}},
      {"file ends after an axis letter",
       "GameType\x00LevelName..\x03Health\x02SpawnX"s,
       {0, "", 2, {}, {}, {}}},
      {"tag names inside text count",
       "GameType\x01LevelName\x02\x00Hi\x03\x08\x04NoteMyHealth\x05 and MySpawnZ\x01"s,
       {1, "Hi", 5, {}, {}, 1}},
  };
  for (const Case& c : cases) {
    expectSummary(c.world, c.expected, c.name);
  }
}

std::string printed(const WorldSummary& summary, std::uint64_t size) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  printSummary(console, summary, size);
  return out.str();
}

TEST(WorldSummaryTest, PrintsTheReportWithCreativeWarningAndHearts) {
  WorldSummary summary;
  summary.gameMode = 1;
  summary.levelName = "Hello";
  summary.healthHalfHearts = 19;
  summary.spawnX = 128;
  summary.spawnY = 64;
  summary.spawnZ = 0;
  EXPECT_EQ(printed(summary, 1995),
            "The level.dat has been opened correctly! \n\n"
            "Level name ==> Hello\n\n"
            "The level.dat size is ==> 1995 bytes \n\n"
            "Gametype ==> Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n\n"
            "Health ==> 9.5 Hearts\n\n"
            "Spawn ==> X 128 Y 64 Z 0\n\n");
}

TEST(WorldSummaryTest, ShowsMissingFieldsAsNotFound) {
  WorldSummary summary;
  summary.spawnY = 3;
  EXPECT_EQ(printed(summary, 0),
            "The level.dat has been opened correctly! \n\n"
            "Level name ==> \n\n"
            "The level.dat size is ==> 0 bytes \n\n"
            "Gametype ==> not found \n\n"
            "Health ==> not found\n\n"
            "Spawn ==> X not found Y 3 Z not found\n\n");
}

TEST(WorldSummaryTest, AnyGameModeButOneIsSurvival) {
  for (int mode : {0, 2, 255}) {
    WorldSummary summary;
    summary.gameMode = static_cast<std::uint8_t>(mode);
    EXPECT_NE(printed(summary, 0).find("Gametype ==> Survival \n\n"), std::string::npos) << mode;
  }
}

}  // namespace
