// Worlds that keep their players in the world's database (db/ beside level.dat): the real tool
// run in a scratch folder with scripted input, the whole transcript compared, and the folder
// read afterwards, the database by stock LevelDB on a copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CompressedTables.h"
#include "DatabaseFixture.h"
#include "HeldRun.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "record/PlayerRecord.h"
#include "record/TagTree.h"

using namespace transcript;
namespace fs = std::filesystem;

namespace {

// The key of the local player, spelled as it stands in the database. The tests use it both to fill
// a database and to look the record up afterwards, so the two sides can't drift apart.
const std::string kLocal = "~local_player";
const std::string kGameHasIt =
    "The game has this world open: close it, then run this tool again, so nothing was "
    "changed. \n";
const std::string kNoPlayer = "This world's database holds no player. \n";

const std::string kChoiceQuestion = "Which player do you want to change? Type its number \n";

// Health is counted in half hearts: 20.0 is shown as 10 Hearts and 7.0 as 3.5 Hearts. A mode of 5
// puts the player on the world's own game mode, while 0 is Survival and 1 is Creative, whatever
// level.dat says.
Bytes recordWith(float health, std::int32_t mode, float maxHealth = 20.0f) {
  PlayerRecordOptions options;
  options.health = health;
  options.maxHealth = maxHealth;
  options.playerGameMode = mode;
  options.inventory = emptyInventory(36);
  return playerRecordOf(options);
}

// Built afresh on every call and compared byte for byte with what the tool left, so two calls must
// give the same bytes. A sample world holding a clock time or a random value would break nearly
// every test here.
Bytes todaysLevelDat() {
  return makeSampleWorld({.layout = WorldLayout::today});
}

// Bytes that don't parse fail the test here but still give a record, over an empty tree, so a
// caller's own check runs on and is reported too instead of reading a value that isn't there.
PlayerRecord parsed(const Bytes& bytes) {
  tagtree::Parsed tree = tagtree::parse(bytes);
  EXPECT_TRUE(tree.ok());
  return PlayerRecord(tree.ok() ? tree.value() : tagtree::Tree{});
}

// A world folder: level.dat of today's layout and a database holding players and terrain.
struct DatabaseWorld {
  // A key may stand both here and in inLog. The log's value is the newer one, so it is the one a
  // reader has to find.
  fixture::KeyValues inTables;
  fixture::KeyValues inLog;
  // Keys the log marks as deleted. Such a mark is newer than the tables and hides a value the same
  // key has there.
  std::vector<std::string> deletedInLog;
};

// Writes the world into folder, with 200 terrain keys around the players, so that finding a player
// and leaving the other keys alone are both put to the test.
void makeWorld(const ScratchFolder& folder, const DatabaseWorld& world) {
  folder.write("level.dat", todaysLevelDat());
  fixture::DatabaseContents contents;
  contents.terrainKeys = 200;
  contents.inTables = world.inTables;
  contents.inLog = world.inLog;
  contents.deletedInLog = world.deletedInLog;
  fixture::makeDatabase(folder.path() / "db", contents);
}

// The size shown is that of today's level.dat, so a world with another level.dat needs its own
// lines. gameType is printed as given and may carry a second line, which is how a player whose
// mode differs from the world's is told.
SummaryLines linesOf(const std::string& health, const std::string& gameType = "Survival \n") {
  SummaryLines lines;
  lines.size = std::to_string(todaysLevelDat().size());
  lines.health = health;
  lines.gameType = gameType;
  return lines;
}

// Everything up to the setting question.
std::string upToSetting(const SummaryLines& lines) {
  return upToMenu(lines) + kSettingQuestion;
}

// One scripted run. An empty checks says that no record is written: it makes the runner expect no
// new log and every key with its old value, so a row that edits a player must name that player's
// key there.
struct DatabaseDialogue {
  std::string name;
  DatabaseWorld world;
  std::string input;
  std::string expectedOutput;
  // In these rows 0 goes with a finished edit and 1 with a dialogue that ended without one. A
  // database that can't be read gives 2, which the separate tests below check.
  int exitStatus;
  // The players' records afterwards, as stock LevelDB reads them; the keys not named keep
  // their values.
  std::map<std::string, std::function<void(const PlayerRecord&)>> checks;
  // Files of the folder beside level.dat and level.dat.copy, and whether level.dat changed.
  std::vector<std::string> newFiles;
  // Left empty, level.dat has to be as it was. Only the game mode rows set it, since that edit
  // also changes the world's own mode.
  std::optional<Bytes> levelDatAfter;
};

// Takes the database's files and its contents before the run and again after it. The files show
// that nothing was rewritten in place, and the contents show that LevelDB makes of the new log
// exactly the edit that was asked for.
void expectDatabaseDialogue(const DatabaseDialogue& dialogue) {
  ScratchFolder folder;
  makeWorld(folder, dialogue.world);
  const fs::path db = folder.path() / "db";
  const std::map<std::string, Bytes> filesBefore = fixture::databaseFiles(db);
  const fixture::LevelDbReading before = fixture::readWithLevelDb(db);
  // Stops here if the made database is itself unreadable, since the comparisons below would then
  // blame the tool for it.
  ASSERT_EQ(before.error, "");

  const ToolRun run = runTool(folder.path(), dialogue.input);
  EXPECT_EQ(run.output, dialogue.expectedOutput);
  EXPECT_EQ(run.exitStatus, dialogue.exitStatus);

  // Every file the database had is as it was; what is new is one log at the most.
  const std::map<std::string, Bytes> filesAfter = fixture::databaseFiles(db);
  // Counted apart from the files that were there, because the number of new logs is itself a
  // result: a second one would mean the tool wrote twice, and none that the edit was never stored.
  std::size_t newLogs = 0;
  for (const auto& [name, bytes] : filesAfter) {
    if (auto old = filesBefore.find(name); old != filesBefore.end()) {
      EXPECT_EQ(bytes, old->second) << name << " changed";
    } else {
      EXPECT_TRUE(name.ends_with(".log")) << name;
      ++newLogs;
    }
  }
  // The loop above goes over the files there now, so it can't notice one that was removed. This
  // one goes the other way round.
  for (const auto& [name, bytes] : filesBefore) {
    EXPECT_TRUE(filesAfter.contains(name)) << name << " is gone";
  }
  // One changed record makes one log. A row with no checks must leave the folder of the database
  // without any new file at all.
  EXPECT_EQ(newLogs, dialogue.checks.empty() ? 0u : 1u);

  const fixture::LevelDbReading after = fixture::readWithLevelDb(db);
  ASSERT_EQ(after.error, "");
  // The same number of keys, together with each old key being found below, proves that the set of
  // keys is the same and that none was added.
  EXPECT_EQ(after.contents.size(), before.contents.size());
  for (const auto& [key, value] : before.contents) {
    auto now = after.contents.find(key);
    // Has to stop the test and not merely note the failure, since the lines after it read through
    // the iterator.
    ASSERT_NE(now, after.contents.end()) << key;
    if (auto check = dialogue.checks.find(key); check != dialogue.checks.end()) {
      check->second(parsed(now->second));
    } else {
      EXPECT_EQ(now->second, value) << key << " changed";
    }
  }

  // The copy of level.dat is expected even where nothing was edited, because it is made before the
  // player is asked anything. The names are sorted because the two lists are compared place by
  // place.
  std::vector<std::string> expectedNames = {"level.dat", "level.dat.copy"};
  expectedNames.insert(expectedNames.end(), dialogue.newFiles.begin(), dialogue.newFiles.end());
  std::sort(expectedNames.begin(), expectedNames.end());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : folder.files()) {
    names.push_back(name);
  }
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(folder.read("level.dat"), dialogue.levelDatAfter.value_or(todaysLevelDat()));
  // Compared with the world as it was made and not with level.dat as it is now, so a copy taken
  // after the edit would fail.
  EXPECT_EQ(folder.read("level.dat.copy"), todaysLevelDat());
  // The file is the same for every key, so this holds for rows that change one player. With two
  // keys in checks one of the comparisons would fail.
  for (const auto& [key, check] : dialogue.checks) {
    // The record as found is kept beside level.dat.
    EXPECT_EQ(folder.read("player.copy"), before.contents.at(key));
  }
}

class DatabaseWorldTest : public ::testing::TestWithParam<DatabaseDialogue> {};

// A helper's ASSERT leaves only the helper, so nothing that depends on its success may be added
// after this call.
TEST_P(DatabaseWorldTest, RunsAsScripted) {
  expectDatabaseDialogue(GetParam());
}

std::vector<DatabaseDialogue> databaseDialogues() {
  const Bytes local = recordWith(20.0f, 5);
  const Bytes older = recordWith(7.0f, 5);
  // The returned check keeps its own copy of the number. It is called long after this function has
  // returned, so a reference to the parameter would dangle.
  const auto healthOnly = [](float halfHearts) {
    return [=](const PlayerRecord& player) { EXPECT_EQ(player.health(), halfHearts); };
  };
  const auto modeIs = [](std::int32_t mode) {
    return [=](const PlayerRecord& player) { EXPECT_EQ(player.playerGameMode(), mode); };
  };
  std::vector<DatabaseDialogue> dialogues;
  // The input's words answer the questions in turn: x passes the start screen, y the menu, Health
  // names the setting and 30 is the new value. It is stored as 30.0, in the same half hearts the
  // record counts in.
  dialogues.push_back({"HealthOfTheLocalPlayerInATable",
                       {.inTables = {{kLocal, local}}},
                       "x y Health 30 x",
                       upToSetting(linesOf("10 Hearts")) + kHealthQuestion + kHealthDoneInDatabase,
                       0,
                       {{kLocal, healthOnly(30.0f)}},
                       {"player.copy"}});
  // The table's 7.0 would be shown as 3.5 Hearts, so 10 Hearts proves that the log was read over
  // it. Afterwards the key has three values, and LevelDB has to take the one in the new log.
  dialogues.push_back({"TheLogsNewerValueIsTheOneShownAndEdited",
                       {.inTables = {{kLocal, older}}, .inLog = {{kLocal, local}}},
                       "x y Health 255 x",
                       upToSetting(linesOf("10 Hearts")) + kHealthQuestion + kHealthDoneInDatabase,
                       0,
                       {{kLocal, healthOnly(255.0f)}},
                       {"player.copy"}});
  // 19 half hearts are 9.5 Hearts, a value that whole numbers would cut to 9. The input ends at
  // the setting question, so no log and no player.copy may appear.
  dialogues.push_back({"HalfHeartsOfTheRecordAreShown",
                       {.inLog = {{kLocal, recordWith(19.0f, 5)}}},
                       "x y",
                       upToSetting(linesOf("9.5 Hearts")) + kInputEnded,
                       1,
                       {},
                       {}});
  {
    // The player's own mode, 0, overrides the world's, so changing level.dat alone would leave
    // this player in Survival. Both are expected to become 1: level.dat to match these bytes, and
    // the record by way of modeIs.
    Bytes creative = makeSampleWorld({.gameType = 1, .layout = WorldLayout::today});
    dialogues.push_back(
        {"GameModeOfThePlayersOwnAndOfTheWorld",
         {.inLog = {{kLocal, recordWith(20.0f, 0)}}},
         "x y Gamemode creative x",
         upToSetting(linesOf("10 Hearts", "Survival \nThe player plays in Survival. \n")) +
             kGameModeQuestion + kGameModeDoneInDatabase,
         0,
         {{kLocal, modeIs(1)}},
         {"player.copy"},
         creative});
  }
  // A mode of 5 already follows the world, so changing level.dat is enough. The empty checks and
  // file list say that the record isn't rewritten: no new log and no player.copy.
  dialogues.push_back(
      {"APlayerOnTheWorldsModeKeepsIt",
       {.inLog = {{kLocal, recordWith(20.0f, 5)}}},
       "x y Gamemode creative x",
       upToSetting(linesOf("10 Hearts")) + kGameModeQuestion + kGameModeDoneInDatabase,
       0,
       {},
       {},
       makeSampleWorld({.gameType = 1, .layout = WorldLayout::today})});
  {
    // The players are listed in the order of their keys, though the second comes from the log and
    // the others from the tables, so the list has to merge both sources. Each line also shows
    // another mode: 5, 1 and 0.
    const std::string choice =
        "This world has more than one player: \n"
        "1 ==> player_server_a, 10 Hearts, the world's game mode \n"
        "2 ==> player_server_b, 3.5 Hearts, Creative \n"
        "3 ==> player_server_c, 10 Hearts, Survival \n" +
        kChoiceQuestion;
    const DatabaseWorld servers = {.inTables = {{"player_server_a", recordWith(20.0f, 5)},
                                                {"player_server_c", recordWith(20.0f, 0)}},
                                   .inLog = {{"player_server_b", recordWith(7.0f, 1)}}};
    // The summary comes after the choice and describes the chosen player: 7.0 is 3.5 Hearts, and
    // mode 1 differs from the world's Survival, which adds the second line. upToMenu has no place
    // for the choice, so the output is put together by hand.
    SummaryLines lines = linesOf("3.5 Hearts", "Survival \nThe player plays in Creative. \n");
    dialogues.push_back({"TheChosenOfThreeServerPlayers",
                         servers,
                         "x 2 y Health 40 x",
                         kStartScreen + kLoading + choice + summary(lines) + kMenuQuestion +
                             kSettingQuestion + kHealthQuestion + kHealthDoneInDatabase,
                         0,
                         {{"player_server_b", healthOnly(40.0f)}},
                         {"player.copy"}});
    // 4 is the first number past the three players, so a check that is off by one would let it
    // through. The tool gives up instead of asking again.
    dialogues.push_back({"AnAnswerThatIsNoNumberOfAPlayer",
                         servers,
                         "x 4 x",
                         kStartScreen + kLoading + choice +
                             "That is not one of the numbers, so nothing was changed. \n" +
                             kContinue,
                         1,
                         {},
                         {}});
  }
  // The table still holds a good record, and only the log says it is deleted, so a reader that
  // searched the tables alone would offer this player. The dialogue still goes on to the health
  // question and finds nothing to change there.
  dialogues.push_back({"ADeletedPlayerIsNoPlayer",
                       {.inTables = {{kLocal, local}}, .deletedInLog = {kLocal}},
                       "x y Health 30 x",
                       kStartScreen + kLoading + summary(linesOf("not found")) + kNoPlayer +
                           kMenuQuestion + kSettingQuestion + kHealthQuestion + kNoHealth,
                       1,
                       {},
                       {}});
  return dialogues;
}

INSTANTIATE_TEST_SUITE_P(Players, DatabaseWorldTest, ::testing::ValuesIn(databaseDialogues()),
                         [](const auto& row) { return row.param.name; });

// A layout that keeps its players in the database, but with no db folder beside it. The menu is
// still reached, with the advice to copy the whole folder shown ahead of it.
TEST(DatabaseWorldTest, ALevelDatWithoutItsDatabaseSaysToCopyTheWholeFolder) {
  ScratchFolder folder;
  folder.write("level.dat", todaysLevelDat());
  const ToolRun run = runTool(folder.path(), "x y");
  SummaryLines lines = linesOf("not found");
  EXPECT_EQ(run.output, kStartScreen + kLoading + summary(lines) + kCopyTheFolder + kMenuQuestion +
                            kSettingQuestion + kInputEnded);
}

TEST(DatabaseWorldTest, AWorldTheGameHasOpenIsRefused) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{kLocal, recordWith(20.0f, 5)}}});
  // Read before the lock is taken. POSIX drops a process's fcntl locks on a file as soon as that
  // process closes any descriptor of it, so reading LOCK between here and the tool's run would
  // give the lock away.
  const std::map<std::string, Bytes> before = fixture::databaseFiles(folder.path() / "db");
  // The game holds LevelDB's lock on db/LOCK while the world is open.
  const int lockFile = ::open((folder.path() / "db" / "LOCK").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lockFile, 0);
  // Zeroed, so the start and the length are 0, which with SEEK_SET covers the whole file. Such a
  // lock belongs to the process and never conflicts within it. It works here because the tool runs
  // as a process of its own.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(lockFile, F_SETLK, &lock), 0);
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  EXPECT_EQ(run.output, kStartScreen + kLoading + kGameHasIt);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(fixture::databaseFiles(folder.path() / "db"), before);
  ::close(lockFile);
}

TEST(DatabaseWorldTest, ADatabaseThatCannotBeReadChangesNothing) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{kLocal, recordWith(20.0f, 5)}}});
  // CURRENT names the MANIFEST that LevelDB starts from, and this one doesn't exist. The tool has
  // to follow the name before it can fail, which is why the message speaks of the MANIFEST and not
  // of CURRENT.
  folder.write("db/CURRENT", toBytes("MANIFEST-999999\n"));
  // Taken after CURRENT was overwritten, so the comparison is with the broken database the tool
  // was given.
  const std::map<std::string, Bytes> before = fixture::databaseFiles(folder.path() / "db");
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  EXPECT_EQ(run.output, kStartScreen + kLoading +
                            "Could not open db/MANIFEST-999999: No such file or directory \n"
                            "The world's database could not be read, so nothing was changed. \n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(fixture::databaseFiles(folder.path() / "db"), before);
}

// Something named db that can't be told for what it is (here a link that leads to itself) is a
// database that could not be read: the player may be in it, and level.dat alone is no edit.
TEST(DatabaseWorldTest, ADatabaseNameThatCannotBeToldChangesNothing) {
  if (!toolWrapper().empty()) {
    GTEST_SKIP() << "a link that leads to itself is the host's; under wine the Windows build "
                    "sees what wine makes of it";
  }
  ScratchFolder folder;
  const Bytes world = todaysLevelDat();
  folder.write("level.dat", world);
  // The target is relative to the link's own folder, so db leads to db without end and opening it
  // fails with ELOOP. A check that only asks whether db exists could take that for a world without
  // a database.
  ASSERT_EQ(::symlink("db", (folder.path() / "db").c_str()), 0);
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  EXPECT_EQ(run.output, kStartScreen + kLoading +
                            "Could not open db: Too many levels of symbolic links \n"
                            "The world's database could not be read, so nothing was changed. \n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(folder.read("level.dat"), world);
  // Here the tool gives up before it copies level.dat, unlike a dialogue that ends at a later
  // question.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "level.dat.copy"));
}

// The one x is spent on the start screen, so the input is already at its end when the choice is
// asked. That must not count as choosing the first player.
TEST(DatabaseWorldTest, InputThatEndsAtTheChoiceOfAPlayerChangesNothing) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{"player_server_a", recordWith(20.0f, 5)},
                               {"player_server_b", recordWith(20.0f, 5)}}});
  const ToolRun run = runTool(folder.path(), "x");
  EXPECT_TRUE(run.output.ends_with(kChoiceQuestion + kInputEnded)) << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(folder.read("level.dat.copy"), todaysLevelDat());
}

// The text starts with the letter n, byte 110, where a record has to start with a compound tag,
// byte 10. So the parser refuses it at the first byte, and its reason is passed on inside the
// message.
TEST(DatabaseWorldTest, ARecordThatIsNoTagFileIsToldWithItsReason) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{kLocal, toBytes("not a record")}}});
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  EXPECT_EQ(run.output, kStartScreen + kLoading +
                            "The player's record in the world's database is not one this tool "
                            "can read (the record does not start with a compound tag), so nothing "
                            "was changed. \n");
  EXPECT_EQ(run.exitStatus, 2);
}

// player.copy is to hold the record as this run found it, and the one from an earlier run may be
// the only copy of that player. So the old file moves to player.copy.1 and the new one takes the
// plain name.
TEST(DatabaseWorldTest, AnEarlierKeptPlayerIsKeptUnderANumber) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{kLocal, recordWith(20.0f, 5)}}});
  folder.write("player.copy", toBytes("an earlier player"));
  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(folder.read("player.copy.1"), toBytes("an earlier player"));
  EXPECT_EQ(folder.read("player.copy"), recordWith(20.0f, 5));
}

TEST(DatabaseWorldTest, TheGameCannotOpenTheWorldWhileTheToolHasIt) {
  ScratchFolder folder;
  makeWorld(folder, {.inLog = {{kLocal, recordWith(20.0f, 5)}}});
  HeldRun tool(folder.path());
  ASSERT_TRUE(tool.send("x\n"));
  // Only once the menu is on the screen is it certain that the tool has opened the database.
  // Trying LevelDB earlier could succeed and would prove nothing.
  ASSERT_TRUE(tool.waitForScreen(upToMenu(linesOf("10 Hearts")))) << tool.screen();
  // Stock LevelDB, as the game opens the world, natively also against the Windows build.
  RunOptions game;
  game.program = ZORV_LEVELDB_HOLDER;
  game.arguments = {"open", "db"};
  const ToolRun refused = runTool(folder.path(), "", game);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.output.find("lock db/LOCK"), std::string::npos) << refused.output;
  // Ends the tool's input at the menu, so it stops without an edit and with status 1. The lock has
  // to be gone by the time this returns, which the next run of LevelDB relies on.
  EXPECT_EQ(tool.finish().exitStatus, 1);
  // Once the tool has ended, the world is the game's again.
  EXPECT_EQ(runTool(folder.path(), "", game).output, "ok\n");
}

// Tables whose every block is packed, as the game's library packs them: with zlib or raw
// deflate, which every build reads, or with zstd, which a build without it (the Windows one)
// reads not at all, so it can edit only a player it finds without them, and tells a player it
// would have to find there.
struct PackedWorld {
  std::string name;
  fixture::BlockPacking packing;
  DatabaseWorld world;
  // Says whether the tool must unpack a table to find the player. Together with the packing it
  // decides which of the two outcomes the test expects.
  bool playerInTheTables;
};

// GoogleTest finds this by its name and argument and prints the row with it. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const PackedWorld& world, std::ostream* out) {
  *out << world.name;
}

class PackedTablesTest : public ::testing::TestWithParam<PackedWorld> {};

// What stock LevelDB reads of a database after a run of the tool: the files the run added to
// packed, put beside pristine's, the same database before its tables were packed (stock
// LevelDB cannot read packed tables).
fixture::LevelDbReading readWithTheNewFiles(const std::map<std::string, Bytes>& pristine,
                                            const std::map<std::string, Bytes>& packed,
                                            const std::map<std::string, Bytes>& after) {
  // The tables come from pristine and only the added files from after. LevelDB replays a log
  // numbered high enough even though the MANIFEST doesn't list it, so the new log takes effect
  // here as it would beside the packed tables.
  ScratchFolder joined;
  fs::create_directory(joined.path() / "db");
  for (const auto& [name, bytes] : pristine) {
    joined.write("db/" + name, bytes);
  }
  for (const auto& [name, bytes] : after) {
    // A file the run changed in place would be passed over here, so the caller has to compare the
    // packed files itself first.
    if (!packed.contains(name)) {
      joined.write("db/" + name, bytes);
    }
  }
  return fixture::readWithLevelDb(joined.path() / "db");
}

// The table that holds key, by its bytes there, in a database whose blocks are not packed.
std::string tableHolding(const std::map<std::string, Bytes>& files, const std::string& key) {
  // The search needs the key whole in the file. LevelDB leaves out the part a key shares with the
  // one before it, so a key with close neighbours may not be found this way.
  for (const auto& [name, bytes] : files) {
    if (name.ends_with(".ldb") &&
        std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) != bytes.end()) {
      return name;
    }
  }
  // Goes into the expected message in place of a name, so a failed search shows up as a readable
  // difference in the output.
  return "no table";
}

TEST_P(PackedTablesTest, ReadOnlyWhereTheBuildCanUnpack) {
  const PackedWorld& row = GetParam();
  if (!fixture::canPack(row.packing)) {
    GTEST_SKIP() << "the tests were built without libzstd, so they cannot pack a block with it";
  }
  ScratchFolder folder;
  makeWorld(folder, row.world);
  const fs::path db = folder.path() / "db";
  const std::map<std::string, Bytes> pristine = fixture::databaseFiles(db);
  // Has to come before the tables are packed, since stock LevelDB can't read them afterwards.
  // These contents are what the edited database is measured against.
  const fixture::LevelDbReading before = fixture::readWithLevelDb(db);
  ASSERT_EQ(before.error, "");
  fixture::rewriteTables(db, {row.packing});
  const std::map<std::string, Bytes> packed = fixture::databaseFiles(db);

  const ToolRun run = runTool(folder.path(), "x y Health 30 x");
  const std::map<std::string, Bytes> after = fixture::databaseFiles(db);
  for (const auto& [name, bytes] : packed) {
    EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " changed";
  }
  std::vector<std::string> newFiles;
  for (const auto& [name, bytes] : after) {
    if (!packed.contains(name)) {
      newFiles.push_back(name);
    }
  }
  EXPECT_EQ(folder.read("level.dat"), todaysLevelDat());
  // The one case that must be refused: the player is in a table, the table is packed with zstd and
  // this build can't unpack it. With the player in the log the same tables do no harm, and the run
  // goes on to the edit below.
  if (row.playerInTheTables && row.packing == fixture::BlockPacking::zstd && !toolReadsZstd()) {
    // The table is looked up in pristine because packing hides the key's bytes. That works as long
    // as packing leaves each table its name.
    EXPECT_EQ(run.output, kStartScreen + kLoading + "Could not read db/" +
                              tableHolding(pristine, kLocal) +
                              ": it uses a compression this build of the tool cannot read \n"
                              "The world's database could not be read, so nothing was changed. \n");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(newFiles, std::vector<std::string>{});
    EXPECT_FALSE(folder.has("player.copy"));
    return;
  }
  EXPECT_EQ(run.output,
            upToSetting(linesOf("10 Hearts")) + kHealthQuestion + kHealthDoneInDatabase);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_EQ(newFiles.size(), 1u);
  EXPECT_TRUE(newFiles[0].ends_with(".log")) << newFiles[0];
  const fixture::LevelDbReading edited = readWithTheNewFiles(pristine, packed, after);
  ASSERT_EQ(edited.error, "");
  // Stops on a different count. With equal counts, at() finding each old key below also proves
  // that no key was added.
  ASSERT_EQ(edited.contents.size(), before.contents.size());
  for (const auto& [key, value] : before.contents) {
    if (key == kLocal) {
      EXPECT_EQ(parsed(edited.contents.at(key)).health(), 30.0f);
    } else {
      EXPECT_TRUE(edited.contents.at(key) == value) << key << " changed";
    }
  }
}

// Only the last row can end in the refusal, and only on a build without zstd. The row with the
// player in the log uses zstd too and must succeed on every build, which shows that the tool
// doesn't open tables it has no need of.
INSTANTIATE_TEST_SUITE_P(
    Players, PackedTablesTest,
    ::testing::Values(PackedWorld{"APlayerInZlibTables",
                                  fixture::BlockPacking::zlib,
                                  {.inTables = {{kLocal, recordWith(20.0f, 5)}}},
                                  true},
                      PackedWorld{"APlayerInRawDeflateTables",
                                  fixture::BlockPacking::rawDeflate,
                                  {.inTables = {{kLocal, recordWith(20.0f, 5)}}},
                                  true},
                      // The player's newest value is in the log: the tables, terrain and another
                      // player, are never read.
                      PackedWorld{"APlayerInTheLogBesideZstdTables",
                                  fixture::BlockPacking::zstd,
                                  {.inTables = {{"player_server_a", recordWith(7.0f, 5)}},
                                   .inLog = {{kLocal, recordWith(20.0f, 5)}}},
                                  false},
                      PackedWorld{"APlayerInZstdTables",
                                  fixture::BlockPacking::zstd,
                                  {.inTables = {{kLocal, recordWith(20.0f, 5)}}},
                                  true}),
    [](const auto& row) { return row.param.name; });

}  // namespace
