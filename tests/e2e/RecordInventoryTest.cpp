// The inventory editor on worlds that keep their player in the world's database: the real tool
// in a scratch folder holding level.dat and a db/ made by stock LevelDB, the whole transcript
// compared byte for byte, and afterwards stock LevelDB (on a copy) reads the record back: it is
// exactly the record the sample builder writes for the slots as edited, every other key is as
// it was, every file that was there is byte for byte as it was, and the one new file is a log.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "Dialogue.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "database/WorldDatabase.h"

using namespace transcript;

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, Bytes>;

const std::string kLocalPlayer = "~local_player";

// ---- The records ----

// 36 slots of names: a block with its "Block", a worn sword with its "tag", stairs with both
// (listed by their identifier: the name table has no such stairs), an apple in the last slot,
// the rest empty.
PlayerRecordOptions named() {
  PlayerRecordOptions options{.inventory = emptyInventory(36), .playerGameMode = 0};
  options.inventory[0] = {.slot = 0, .count = 64, .name = "stone", .block = true};
  options.inventory[1] = {.slot = 1, .count = 1, .damage = 40, .name = "iron_sword", .tag = true};
  options.inventory[2] = {
      .slot = 2, .count = 12, .name = "acacia_stairs", .block = true, .tag = true};
  options.inventory[35] = {.slot = 35, .count = 7, .name = "apple"};
  return options;
}

// Records of numeric ids, of 36 or 54 slots: Stone, a worn DiamondSword, orange Wool, and Steak
// in the last slot.
PlayerRecordOptions numeric(std::size_t slots) {
  PlayerRecordOptions options{.naming = ItemNaming::kNumericId,
                              .inventory = emptyInventory(slots),
                              .newerAttributes = false};
  options.inventory[0] = {.slot = 0, .count = 64, .id = 1};
  options.inventory[1] = {.slot = 1, .count = 1, .damage = 12, .id = 276};
  options.inventory[5] = {.slot = 5, .count = 16, .damage = 1, .id = 35};
  options.inventory[slots - 1] = {
      .slot = static_cast<std::uint8_t>(slots - 1), .count = 3, .id = 364};
  return options;
}

// The options with these entries in place of those of their slots (by index: every slot has
// an entry).
PlayerRecordOptions with(PlayerRecordOptions options, std::initializer_list<RecordItem> items) {
  for (const RecordItem& item : items) {
    options.inventory[item.slot] = item;
  }
  return options;
}

// The game leaves some empty slots out of the list.
PlayerRecordOptions withoutSlot(PlayerRecordOptions options, std::size_t slot) {
  options.inventory.erase(options.inventory.begin() + static_cast<std::ptrdiff_t>(slot));
  return options;
}

// An identifier with control bytes and bytes above 0x7F, around the printable range's two ends
// (the space and the tilde).
const std::string kOddName = "\x1b[2J\x1f red\rstone\x7f\x80\xff~\t\x0a";

// ---- What the tool shows ----

std::string listingOf(const std::vector<std::string>& names) {
  std::string listing;
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    if (!names[slot].empty()) {
      listing += "Slot " + std::to_string(slot) + " has " + names[slot] + "\n";
    }
  }
  return listing;
}

std::vector<std::string> noData(std::size_t slots) {
  return std::vector<std::string>(slots, "NO DATA");
}

// The listing of named(), slot 3 showing slot3 where that slot differs.
std::string namedListing(std::optional<std::string> slot3 = std::nullopt) {
  std::vector<std::string> names = noData(36);
  names[0] = "Stone";
  names[1] = "IronSword";
  names[2] = "acacia_stairs";
  if (slot3) {
    names[3] = *slot3;
  }
  names[35] = "Apple";
  return listingOf(names);
}

std::string numericListing(std::size_t slots) {
  std::vector<std::string> names = noData(slots);
  names[0] = "Stone";
  names[1] = "DiamondSword";
  names[5] = "Wool";
  names[slots - 1] = "Steak";
  return listingOf(names);
}

std::string cycle(const std::string& listing) {
  return listing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
}

const std::string kSlotRefusal = "You can't have more than 36 slots! \n" + kContinue;
const std::string kLowSlotRefusal = "You can't have a slot number below -8! \n" + kContinue;
const std::string kNoMatch =
    "Error! No match found! Look at the file Hippos Are Pooping NOW! \n" + kContinue;
const std::string kNotInThisVersion =
    "That block or item is not in this version of the game, so nothing was changed. \n" + kContinue;
const std::string kCountRefusal = "You can't edit that much in!  Max is 255! \n" + kContinue;
const std::string kNoInventory =
    "The player's record has no inventory, so nothing was changed. \n" + kContinue;

// ---- The dialogues ----

struct RecordDialogue {
  std::string name;
  PlayerRecordOptions player;
  std::string input;
  std::string afterMenu;                      // everything the tool prints after the menu question
  std::optional<PlayerRecordOptions> edited;  // the record afterwards; none: as it was
  bool startCopyRemoved = false;              // a refused answer removes level.dat.copy
  bool playerInLog = false;  // the record only in the database's log, not in a table
  RunOptions options;
  // The new log could not be written: the record as found is kept in player.copy, and the
  // database is as it was. The transcript's "{log}" stands for the temporary log's name.
  bool writeFails = false;
};

std::ostream& operator<<(std::ostream& out, const RecordDialogue& dialogue) {
  return out << dialogue.name;
}

const Bytes& todaysLevelDat() {
  static const Bytes world = makeSampleWorld({.layout = WorldLayout::today});
  return world;
}

std::string upToMenuOf(const PlayerRecordOptions& player) {
  SummaryLines lines;
  lines.size = std::to_string(todaysLevelDat().size());
  std::string shown = summary(lines);
  // The player's own game mode stands after the world's.
  if (player.playerGameMode == 0 || player.playerGameMode == 1) {
    const std::string gameTypeLine = "Gametype ==> " + lines.gameType;
    const std::size_t at = shown.find(gameTypeLine) + gameTypeLine.size();
    shown.insert(at, player.playerGameMode == 1 ? "The player plays in Creative. \n"
                                                : "The player plays in Survival. \n");
  }
  return kStartScreen + kLoading + shown + kMenuQuestion;
}

// A world folder: level.dat of today's layout and a database with the player among terrain
// and keys that sort around it.
void makeWorld(const ScratchFolder& folder, const RecordDialogue& dialogue) {
  folder.write("level.dat", todaysLevelDat());
  fixture::DatabaseContents contents;
  contents.terrainKeys = 300;
  contents.terrainValueSize = 200;
  const fixture::KeyValues players = {{kLocalPlayer, playerRecordOf(dialogue.player)}};
  contents.inTables = {{"zorv-before", toBytes("a key before the player")},
                       {"~zorv-after", toBytes("a key after the player")}};
  (dialogue.playerInLog ? contents.inLog : contents.inTables).push_back(players.front());
  fixture::makeDatabase(folder.path() / "db", contents);
}

void expectWorldAfter(const ScratchFolder& folder, const RecordDialogue& dialogue,
                      const Files& databaseBefore,
                      const std::map<std::string, Bytes>& levelDbBefore) {
  const Bytes found = playerRecordOf(dialogue.player);
  Files top = folder.files();
  Files expectedTop = {{"level.dat", todaysLevelDat()}};
  if (!dialogue.startCopyRemoved) {
    expectedTop["level.dat.copy"] = todaysLevelDat();
  }
  if (dialogue.edited || dialogue.writeFails) {
    expectedTop["player.copy"] = found;
  }
  EXPECT_EQ(top, expectedTop);

  Files after = fixture::databaseFiles(folder.path() / "db");
  std::vector<std::string> newFiles;
  for (const auto& [name, bytes] : after) {
    if (databaseBefore.count(name) == 0) {
      newFiles.push_back(name);
    }
  }
  for (const auto& [name, bytes] : databaseBefore) {
    EXPECT_TRUE(after.count(name) == 1 && after.at(name) == bytes) << name << " changed";
  }
  std::map<std::string, Bytes> expected = levelDbBefore;
  if (!dialogue.edited || dialogue.writeFails) {
    EXPECT_TRUE(newFiles.empty()) << newFiles.front();
  } else {
    ASSERT_EQ(newFiles.size(), 1u);
    EXPECT_EQ(fs::path(newFiles.front()).extension(), ".log") << newFiles.front();
    expected[kLocalPlayer] = playerRecordOf(*dialogue.edited);
  }
  const fixture::LevelDbReading levelDb = fixture::readWithLevelDb(folder.path() / "db");
  ASSERT_EQ(levelDb.error, "");
  EXPECT_EQ(levelDb.contents.size(), expected.size());
  for (const auto& [key, value] : expected) {
    EXPECT_TRUE(levelDb.contents.count(key) == 1 && levelDb.contents.at(key) == value)
        << key << " is not as expected";
  }
}

// The name the next log is written under: numbered above the MANIFEST's next file number and
// every numbered file of the folder.
std::string temporaryLogName(const fs::path& folder) {
  FileResult<database::WorldDatabase> opened = database::WorldDatabase::open(folder.string());
  EXPECT_TRUE(opened.ok());
  std::uint64_t highest = opened.ok() ? opened.value().nextFileNumber() : 0;
  for (const auto& [name, bytes] : fixture::databaseFiles(folder)) {
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && name[digits] == '.') {
      highest = std::max<std::uint64_t>(highest, std::stoull(name.substr(0, digits)));
    } else if (name.rfind("MANIFEST-", 0) == 0) {
      highest = std::max<std::uint64_t>(highest, std::stoull(name.substr(9)));
    }
  }
  std::string number = std::to_string(highest + 1);
  return std::string(6 - std::min<std::size_t>(6, number.size()), '0') + number + ".dbtmp";
}

void expectRecordDialogue(const RecordDialogue& dialogue) {
  ScratchFolder folder;
  makeWorld(folder, dialogue);
  const Files databaseBefore = fixture::databaseFiles(folder.path() / "db");
  const fixture::LevelDbReading levelDbBefore = fixture::readWithLevelDb(folder.path() / "db");
  ASSERT_EQ(levelDbBefore.error, "");

  const ToolRun run = runTool(folder.path(), dialogue.input, dialogue.options);
  std::string expectedOutput = upToMenuOf(dialogue.player) + dialogue.afterMenu;
  if (const std::size_t at = expectedOutput.find("{log}"); at != std::string::npos) {
    expectedOutput.replace(at, 5, "db/" + temporaryLogName(folder.path() / "db"));
  }
  EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, expectedStatusOf(expectedOutput));
  EXPECT_EQ(run.output, expectedOutput);
  expectWorldAfter(folder, dialogue, databaseBefore, levelDbBefore.contents);
}

std::vector<RecordDialogue> recordDialogues() {
  PlayerRecordOptions noInventory = named();
  noInventory.hasInventory = false;
  std::vector<RecordDialogue> dialogues = {
      // The count and the item land in the chosen entry; its Block and tag go with the stairs.
      {"NewBlockForStairsWithBlockAndTag", named(), "x n 2 Stone 5 yes x",
       cycle(namedListing()) + kInventoryDoneInDatabase,
       with(named(), {{.slot = 2, .count = 5, .name = "stone"}})},
      // An item for the worn sword (Damage 0 and no tag after it), NOTHING for the apple (an
      // empty entry whatever the count), a torch into an empty slot with count 0 (its count
      // stays), the same Stone (its Block stays), all in one write.
      {"SeveralCyclesAreOneEdit", named(),
       "x n\n1 IronShovel 1 no\n35 NOTHING 3 no\n20 Torch 0 no\n0 Stone 9 yes\nx\n",
       cycle(namedListing()) + cycle(namedListing()) + cycle(namedListing()) +
           cycle(namedListing()) + kInventoryDoneInDatabase,
       with(named(), {{.slot = 0, .count = 9, .name = "stone", .block = true},
                      {.slot = 1, .count = 1, .name = "iron_shovel"},
                      {.slot = 20, .name = "torch"},
                      {.slot = 35}})},
      {"ASlotWithoutAnEntryGetsOne", withoutSlot(named(), 3), "x n 3 Glass 4 yes x",
       cycle(namedListing("")) + kInventoryDoneInDatabase,
       with(named(), {{.slot = 3, .count = 4, .name = "glass"}})},
      // An identifier the name table lacks is the world's bytes: the listing shows each byte
      // outside 0x20..0x7E as '?' (an escape that would clear the screen, a carriage return,
      // DEL, bytes above 0x7F), and the edit of another slot writes it back as it was.
      {"ControlBytesInAnItemName", with(named(), {{.slot = 3, .count = 2, .name = kOddName}}),
       "x n 0 Glass 4 yes x",
       cycle(namedListing("?[2J? red?stone???~??")) + kInventoryDoneInDatabase,
       with(named(),
            {{.slot = 0, .count = 4, .name = "glass"}, {.slot = 3, .count = 2, .name = kOddName}})},
      {"TheRecordOnlyInTheLog", named(), "x n 35 Bread 2 yes x",
       cycle(namedListing()) + kInventoryDoneInDatabase,
       with(named(), {{.slot = 35, .count = 2, .name = "bread"}}), false, true},
      {"NumericIdsOf36", numeric(36), "x n 5 Stone 0 yes x",
       cycle(numericListing(36)) + kInventoryDoneInDatabase,
       with(numeric(36), {{.slot = 5, .count = 16, .id = 1}})},
      // Slots 36 to 53 of an older record of 54 can be chosen; a block the game no longer has
      // takes its id, as in level.dat.
      {"NumericIdsOf54", numeric(54), "x n 53 IronShovel 1 no 40 CyanFlower 2 yes x",
       cycle(numericListing(54)) + cycle(numericListing(54)) + kInventoryDoneInDatabase,
       with(numeric(54),
            {{.slot = 40, .count = 2, .id = 38}, {.slot = 53, .count = 1, .id = 256}})},
      // ---- Refusals: the world as it was ----
      {"AGoneBlockAmongNames", named(), "x n 1 CyanFlower",
       namedListing() + kSlotQuestion + kNameQuestion + kNotInThisVersion, std::nullopt, true},
      {"NoMatch", named(), "x n 1 Stne", namedListing() + kSlotQuestion + kNameQuestion + kNoMatch,
       std::nullopt, true},
      {"Slot36OfToday", named(), "x n 36 x", namedListing() + kSlotQuestion + kSlotRefusal,
       std::nullopt, true},
      {"Slot54OfAnOlderRecord", numeric(54), "x n 54 x",
       numericListing(54) + kSlotQuestion + kSlotRefusal, std::nullopt, true},
      {"SlotBelowZero", named(), "x n -1 x", namedListing() + kSlotQuestion + kLowSlotRefusal,
       std::nullopt, true},
      {"SelfTest108", named(), "x n 108 x x",
       namedListing() + kSlotQuestion + "it worked!" + kContinue + kSlotRefusal, std::nullopt,
       true},
      {"CountAbove255", named(), "x n 1 Stone 256 x",
       namedListing() + kSlotQuestion + kNameQuestion + kCountQuestion + kCountRefusal,
       std::nullopt, true},
      // A refusal in a later cycle drops the earlier ones too.
      {"ARefusalAfterACycle", named(), "x n 1 Stone 5 no 2 Stne x",
       cycle(namedListing()) + namedListing() + kSlotQuestion + kNameQuestion + kNoMatch,
       std::nullopt, true},
      {"InputEnds", named(), "x n 1 Stone",
       namedListing() + kSlotQuestion + kNameQuestion + kCountQuestion + kInputEnded},
      {"ARecordWithoutInventory", noInventory, "x n 4 Stone 1 yes x", cycle("") + kNoInventory},
  };
  {
    // Room for player.copy, none for the new log, which holds a longer record.
    RecordDialogue full{"TheLogCannotBeWritten", named(), "x n 20 Torch 5 yes x",
                        cycle(namedListing()) + couldNot("write", "{log}", fileSizeLimitReason()) +
                            "Nothing was changed: the world is as it was. \n" + kContinue};
    full.options.fileSizeLimit = playerRecordOf(named()).size();
    full.writeFails = true;
    dialogues.push_back(full);
  }
  return dialogues;
}

class RecordInventoryTest : public ::testing::TestWithParam<RecordDialogue> {};

TEST_P(RecordInventoryTest, TranscriptRecordAndFiles) {
  expectRecordDialogue(GetParam());
}

// Names each case after its dialogue.
struct RecordDialogueName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.name;
  }
};

INSTANTIATE_TEST_SUITE_P(Dialogues, RecordInventoryTest, ::testing::ValuesIn(recordDialogues()),
                         RecordDialogueName());

// Input that ends at any answer before "yes" leaves the world as it was: each cut of a
// dialogue of four cycles runs in the same folder, which must stay as it was after every run.
TEST(RecordInventoryEndOfInputTest, InputThatEndsBeforeYesChangesNothing) {
  const RecordDialogue dialogue{"", named(), ""};
  ScratchFolder folder;
  makeWorld(folder, dialogue);
  const Files databaseBefore = fixture::databaseFiles(folder.path() / "db");
  const std::vector<std::string> words = {"x",  "n",       "1", "IronShovel", "1",  "no",
                                          "35", "NOTHING", "3", "no",         "20", "Torch",
                                          "0",  "no",      "0", "Stone",      "9"};
  for (std::size_t kept = 0; kept <= words.size(); ++kept) {
    std::string input;
    for (std::size_t word = 0; word < kept; ++word) {
      input += words[word] + "\n";
    }
    const ToolRun run = runTool(folder.path(), input);
    EXPECT_EQ(run.exitStatus, 1) << "input: " << input;
    EXPECT_TRUE(run.output.ends_with(kInputEnded)) << "input: " << input;
    EXPECT_EQ(fixture::databaseFiles(folder.path() / "db"), databaseBefore) << "input: " << input;
    Files top = folder.files();
    top.erase("level.dat.copy");
    EXPECT_EQ(top, Files({{"level.dat", todaysLevelDat()}})) << "input: " << input;
  }
}

}  // namespace
