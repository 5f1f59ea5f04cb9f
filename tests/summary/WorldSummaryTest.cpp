/*
 * Tests the scan that collects game mode, level name, health and spawn point from level.dat, and
 * the report printed from them. Most scans run over tag bytes built in memory, so a case can hold
 * damaged, reordered or misleading tags; one test goes through a real file in a scratch folder.
 * The printing tests fill a summary by hand and compare the text, so they do not depend on the
 * scan.
 */
#include "summary/WorldSummary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "TagBuilder.h"
#include "console/Console.h"
#include "worldfile/ByteStream.h"

namespace {

using namespace std::string_literals;
using T = TagBuilder;
using Field = std::optional<std::int64_t>;

// The scan itself, over the world's bytes in memory.
WorldSummary scan(const Bytes& world) {
  ByteStream stream = ByteStream::reading(world, "level.dat");
  FileResult<WorldSummary> scanned = scanSummary(stream);
  // Closed before the result is looked at, so the stream is closed and checked after a failed scan
  // as well.
  EXPECT_TRUE(stream.close().ok());
  if (!scanned.ok()) {
    // The fatal ASSERT macros need a function returning void. This one records the failure and
    // hands back an empty summary, so the caller's own checks still run.
    ADD_FAILURE() << describe(scanned.failure());
    return {};
  }
  return scanned.value();
}

// An empty optional means the field was not found. The level name has no such state: a missing
// name and an empty one are both "".
struct Expected {
  Field gameMode;
  std::string levelName;
  Field health;
  Field x, y, z;
};

// The case name goes into each message, since a whole table runs inside one test and the line
// number would not tell which row failed.
void expectSummary(const Bytes& world, const Expected& expected, const std::string& name) {
  WorldSummary s = scan(world);
  EXPECT_EQ(s.gameMode, expected.gameMode) << name;
  EXPECT_EQ(s.levelName, expected.levelName) << name;
  EXPECT_EQ(s.healthHalfHearts, expected.health) << name;
  EXPECT_EQ(s.spawnX, expected.x) << name;
  EXPECT_EQ(s.spawnY, expected.y) << name;
  EXPECT_EQ(s.spawnZ, expected.z) << name;
}

Bytes world(const TagBuilder& tags) {
  return worldFileOf(tags);
}

// The world cut short: its last `bytes` bytes taken off.
Bytes cut(Bytes bytes, std::size_t count) {
  // count must not exceed the size; the unsigned subtraction would wrap to a huge length. The
  // first byte to go is the root's end mark, so cutting 2 takes one byte off the last value.
  bytes.resize(bytes.size() - count);
  return bytes;
}

T spawn(std::int64_t x, std::int64_t y, std::int64_t z) {
  // The chain yields a reference to the temporary builder, and the move takes its contents over
  // into the result instead of copying them.
  return std::move(T().intTag("SpawnX", x).intTag("SpawnY", y).intTag("SpawnZ", z));
}

TEST(WorldSummaryTest, FindsEveryFieldWhereItsWholeTagStands) {
  // Longer than the 99 bytes of a name that the summary keeps. The Health tag behind it must still
  // be found, so the scan has to step over the full 120.
  const std::string longName(120, 'n');
  // Whole tags to be hidden inside a level name. Their values, 191 and 5, differ from the real
  // ones in that row, 20 and 0, so a scan that looked inside the name would be caught.
  const Bytes spelled = T().shortTag("Health", 191).intTag("GameType", 5).bytes();
  const std::string tagsInAName(spelled.begin(), spelled.end());
  const Field none;
  struct Case {
    std::string name;
    Bytes world;
    Expected expected;
  };
  // In "a zero Z goes on", X 5 is replaced by 7 because the Z after it was 0; the Z of 9 then ends
  // the search, so X 10 is ignored. In the name cut by the end of the file, 4 bytes go: the root's
  // end mark and "def". The remaining "abc" is shorter than the stated length of 6, so the name
  // stays empty and no part of it is shown.
  const std::vector<Case> cases = {
      {"a world in the older layout", makeSampleWorld({}), {0, "My World", 20, 128, 64, 130}},
      // ForceGameType holds GameType's bytes; the player, with the health, is not in the file.
      {"a world in today's layout",
       makeSampleWorld({.gameType = 1, .layout = WorldLayout::today, .forceGameType = 0}),
       {1, "My World", none, 128, 64, 130}},
      {"every width",
       world(T().byteTag("GameType", 1)
                 .stringTag("LevelName", "W")
                 .shortTag("Health", 300)
                 .longTag("SpawnX", -5'000'000'000)
                 .intTag("SpawnY", -64)
                 .shortTag("SpawnZ", -100)),
       {1, "W", 300, -5'000'000'000, -64, -100}},
      {"other widths",
       world(T().longTag("GameType", 1)
                 .intTag("Health", 70000)
                 .byteTag("SpawnX", 200)
                 .longTag("SpawnY", 1)
                 .byteTag("SpawnZ", 255)),
       {1, "", 70000, 200, 1, 255}},
      {"a game mode whose low byte is 1",
       world(T().shortTag("GameType", 257)),
       {257, "", none, none, none, none}},
      {"fields in shuffled order",
       world(spawn(400, 70, -100)
                 .shortTag("Health", 7)
                 .stringTag("LevelName", "Late")
                 .intTag("GameType", 1)),
       {1, "Late", 7, 400, 70, -100}},
      {"no health but a spawn point",
       world(T().intTag("GameType", 0).stringTag("LevelName", "Hi").raw(spawn(1, 2, 3).bytes())),
       {0, "Hi", none, 1, 2, 3}},
      {"names that are not whole",
       world(T().intTag("ForceGameType", 1)
                 .stringTag("Sign", "My Health Farm, SpawnX")
                 .shortTag("MaxHealth", 40)
                 .head(T::kFloat, "Health")
                 .raw({0, 0, 0xA0, 0x41})
                 .head(T::kInt, "GameType", 9)
                 .raw({1, 0, 0, 0})
                 .intTag("LevelName", 5)
                 .shortTag("SpawnZZ", 4)),
       {none, "", none, none, none, none}},
      // The last bytes of the game mode's value (00 02 06 00) are the type and length of Health.
      {"a health whose head is the game mode's value",
       world(T().intTag("GameType", 0x00060200).raw("Health").raw({20, 0})),
       {0x00060200, "", 20, none, none, none}},
      {"the first of each wins",
       world(T().intTag("GameType", 2)
                 .intTag("GameType", 1)
                 .stringTag("LevelName", "One")
                 .stringTag("LevelName", "Two")
                 .shortTag("Health", 5)
                 .shortTag("Health", 6)),
       {2, "One", 5, none, none, none}},
      {"a zero Z goes on",
       world(T().intTag("SpawnX", 5)
                 .intTag("SpawnZ", 0)
                 .raw(spawn(7, 8, 9).bytes())
                 .intTag("SpawnX", 10)),
       {none, "", none, 7, 8, 9}},
      {"a Z that is not 0 ends the spawn point",
       world(T().intTag("SpawnZ", -3).intTag("SpawnX", 5)),
       {none, "", none, none, none, -3}},
      // A player may type whole-looking tags into the name; its bytes are no tags, even when
      // they come before the real fields.
      {"a name holding tags before the real fields",
       world(T().stringTag("LevelName", tagsInAName).shortTag("Health", 20).intTag("GameType", 0)),
       {0, tagsInAName, 20, none, none, none}},
      {"a name by its own length",
       world(T().stringTag("LevelName", "A\0B\3C"s).shortTag("Health", 2)),
       {none, "A\0B\3C"s, 2, none, none, none}},
      {"a name cut at the field",
       world(T().stringTag("LevelName", longName).shortTag("Health", 2)),
       {none, std::string(99, 'n'), 2, none, none, none}},
      {"a name cut by the end of the file",
       cut(world(T().intTag("GameType", 1).stringTag("LevelName", "abcdef")), 4),
       {1, "", none, none, none, none}},
      {"a value cut by the end of the file",
       cut(world(T().intTag("GameType", 1).intTag("SpawnX", 4).shortTag("Health", 20)), 2),
       {1, "", none, 4, none, none}},
      {"an empty file", Bytes{}, {none, "", none, none, none, none}},
  };
  for (const Case& c : cases) {
    expectSummary(c.world, c.expected, c.name);
  }
}

// A byte reads 0 to 255, the wider types are signed.
TEST(WorldSummaryTest, ReadsEachIntegerFieldInEachWidth) {
  // Pointers to members let one loop check the five fields, each in a world holding that single
  // tag, so no other field can affect the result.
  const std::vector<std::pair<std::string, Field WorldSummary::*>> fields = {
      {"GameType", &WorldSummary::gameMode},
      {"Health", &WorldSummary::healthHalfHearts},
      {"SpawnX", &WorldSummary::spawnX},
      {"SpawnY", &WorldSummary::spawnY},
      {"SpawnZ", &WorldSummary::spawnZ}};
  // The byte row stores -56, which is 0xC8, and must come back as 256 - 56 = 200. The long does
  // not fit in 32 bits, so a narrower read would change it.
  const struct {
    T::Type type;
    std::int64_t stored;
    std::int64_t read;
  } widths[] = {{T::kByte, -56, 200},
                {T::kShort, -300, -300},
                {T::kInt, 70000, 70000},
                {T::kLong, -5'000'000'000, -5'000'000'000}};
  for (const auto& [name, member] : fields) {
    for (const auto& width : widths) {
      const WorldSummary s = scan(world(T().integerTag(width.type, name, width.stored)));
      EXPECT_EQ(s.*member, width.read) << name << " of type " << int{width.type};
    }
  }
}

// Returns all the text the report writes. The input stream is empty and is there because Console
// is built from a pair of streams.
std::string printed(const WorldSummary& summary, std::uint64_t size) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  printSummary(console, summary, size);
  return out.str();
}

// The form that opens level.dat scans the file as the stream form scans its bytes, and tells a
// file it cannot open.
TEST(WorldSummaryTest, TheLevelDatFormScansTheFileOrTellsWhyNot) {
  ScratchFolder folder;
  // scanSummary() without a stream takes no path, so the test has to work from inside the scratch
  // folder. Declared after the folder, this object is destroyed before it.
  InsideFolder inside(folder);
  // Called before level.dat is written, so the first scan must fail to open it; the second one
  // runs once the file is there.
  FileResult<WorldSummary> missing = scanSummary();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().problem, FileFailure::Problem::cannotOpen);
  const Bytes bytes =
      world(T().intTag("GameType", 1).stringTag("LevelName", "Here").shortTag("Health", 9));
  folder.write("level.dat", bytes);
  FileResult<WorldSummary> scanned = scanSummary();
  ASSERT_TRUE(scanned.ok());
  EXPECT_EQ(scanned.value().gameMode, 1);
  EXPECT_EQ(scanned.value().levelName, "Here");
  EXPECT_EQ(scanned.value().healthHalfHearts, 9);
  EXPECT_EQ(scanned.value().levelName, scan(bytes).levelName);
}

TEST(WorldSummaryTest, PrintsTheReportWithCreativeWarningAndHearts) {
  WorldSummary summary;
  summary.gameMode = 1;
  summary.levelName = "Hello";
  // An odd number of half hearts must keep its half: 19 / 2 prints as 9.5.
  summary.healthHalfHearts = 19;
  summary.spawnX = 128;
  summary.spawnY = 64;
  // Zero is a found value and prints as 0; "not found" is for the empty optional alone.
  summary.spawnZ = 0;
  EXPECT_EQ(printed(summary, 1995),
            "The level.dat has been opened correctly! \n\n"
            "Level name ==> Hello\n\n"
            "The level.dat size is ==> 1995 bytes \n\n"
            "Gametype ==> Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n\n"
            "Health ==> 9.5 Hearts\n\n"
            "Spawn ==> X 128 Y 64 Z 0\n\n");
}

TEST(WorldSummaryTest, PrintsWholeValuesWithTheirSigns) {
  WorldSummary summary;
  summary.gameMode = 0;
  // 300 half hearts print as 150, with no ".0" and no cap.
  summary.healthHalfHearts = 300;
  summary.spawnX = -5'000'000'000;
  summary.spawnY = 400;
  summary.spawnZ = -100;
  EXPECT_EQ(printed(summary, 7),
            "The level.dat has been opened correctly! \n\n"
            "Level name ==> \n\n"
            "The level.dat size is ==> 7 bytes \n\n"
            "Gametype ==> Survival \n\n"
            "Health ==> 150 Hearts\n\n"
            "Spawn ==> X -5000000000 Y 400 Z -100\n\n");
}

TEST(WorldSummaryTest, ShowsMissingFieldsAsNotFound) {
  WorldSummary summary;
  // Set alone, to show that each coordinate is judged by itself: Y prints its 3 between two that
  // are not found.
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
  // 257 has a low byte of 1, so a comparison of that byte alone would call it Creative. A mode
  // that is missing is another case and prints "not found".
  for (std::int64_t mode : {0, 2, 255, 257, -1}) {
    WorldSummary summary;
    summary.gameMode = mode;
    EXPECT_NE(printed(summary, 0).find("Gametype ==> Survival \n\n"), std::string::npos) << mode;
  }
}

}  // namespace
