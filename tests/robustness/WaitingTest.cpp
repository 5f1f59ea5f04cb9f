// What a user at a terminal sees while the tool waits for an answer: the screen so far and the
// folder's files at every pause of a dialogue, with standard input held open. Then each of the
// interrupts a user can cause there (Ctrl-C, closing the window, a request to terminate), and
// a second run started while the first one waits.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "HeldRun.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "WorldEdits.h"

namespace {

using namespace transcript;
using Files = std::map<std::string, Bytes>;

// The tool waits here: after the text typed so far, the screen ends with `screenEnd` and the
// folder holds exactly `files`.
struct Stop {
  std::string typed;
  std::string screenEnd;
  Files files;
};

struct WaitingDialogue {
  std::string name;
  Bytes world;
  std::vector<Stop> stops;
  Files filesAtEnd;  // after the last answer
  int exitStatus;    // 0 after an edit, 1 after a refusal or nothing to change
  std::string lastAnswer = "k\n";
};

std::ostream& operator<<(std::ostream& out, const WaitingDialogue& dialogue) {
  return out << dialogue.name;
}

std::vector<WaitingDialogue> waitingDialogues() {
  const Bytes world = makeSampleWorld({});
  const Bytes healthier = makeSampleWorld({.health = 30});
  const Bytes creative = makeSampleWorld({.gameType = 1});
  // Slot 5 is slot byte 14, Gravel (13) times 9: the count pass makes it 10, the block pass
  // Stone (1).
  const Bytes counted = makeSampleWorld(withEntry({}, 14, 13, 10));
  const Bytes stone = makeSampleWorld(withEntry({}, 14, 1, 10));
  // A world in today's layout keeps the player, and its health, elsewhere.
  const Bytes noHealth = makeSampleWorld({.layout = WorldLayout::today});

  const Files alone = {{"level.dat", world}};
  const Files withCopy = {{"level.dat", world}, {"level.dat.copy", world}};
  const std::string atStart = kStartScreen;
  const std::string atMenu = upToMenu({.size = std::to_string(world.size())});

  // Every dialogue first waits at the start screen, before anything is written.
  const Stop start = {"", atStart, alone};
  std::vector<WaitingDialogue> dialogues = {
      {"HealthDone",
       world,
       {start,
        {"x\n", atMenu, withCopy},
        {"y\nHealth\n30\n",
         kHealthDone,
         {{"level.dat", healthier}, {"level.dat.copy", world}, {"levelhealth.dat", healthier}}}},
       {{"level.dat", healthier}, {"level.dat.copy", world}},
       0},
      {"GameModeDone",
       world,
       {start,
        {"x\ny\nGamemode\ncreative\n",
         kGameModeDone,
         {{"level.dat", creative}, {"level.dat.copy", world}}}},
       {{"level.dat", creative}, {"level.dat.copy", world}},
       0},
      {"InventoryDone",
       world,
       {start,
        {"x\nn\n5\nStone\n10\nyes\n",
         kInventoryDone,
         {{"level.dat", stone},
          {"level.dat.copy", world},
          {"level.dat.countfinder", counted},
          {"level.dat.USETHISONEMAN", stone},
          {"level.dat.backup", stone}}}},
       {{"level.dat", stone}, {"level.dat.copy", world}},
       0},
      {"HealthRefused",
       world,
       {start, {"x\ny\nHealth\n256\n", "Max is 255! \n" + kContinue, withCopy}},
       withCopy,
       1},
      {"NoHealthToChange",
       noHealth,
       {{"", atStart, {{"level.dat", noHealth}}},
        {"x\ny\nHealth\n30\n", kNoHealth, {{"level.dat", noHealth}, {"level.dat.copy", noHealth}}}},
       {{"level.dat", noHealth}, {"level.dat.copy", noHealth}},
       1},
      // The slot refusal pauses before level.dat.copy goes; the other two remove it first.
      {"SlotRefused",
       world,
       {start, {"x\nn\n37\n", "You can't have more than 36 slots! \n" + kContinue, withCopy}},
       alone,
       1},
      {"NameRefused",
       world,
       {start, {"x\nn\n3\nstone\n", "Hippos Are Pooping NOW! \n" + kContinue, alone}},
       alone,
       1},
      {"CountRefused",
       world,
       {start, {"x\nn\n3\nStone\n256\n", "Max is 255! \n" + kContinue, alone}},
       alone,
       1},
      {"SelfTestThenRefused",
       world,
       {start,
        {"x\nn\n108\n", kSlotQuestion + "it worked!" + kContinue, withCopy},
        {"k\n", "You can't have more than 36 slots! \n" + kContinue, withCopy}},
       alone,
       1},
  };
  return dialogues;
}

void expectStop(HeldRun& run, const ScratchFolder& folder, const Stop& stop) {
  const std::string& screen = run.screen();
  EXPECT_TRUE(endsWith(screen, stop.screenEnd))
      << "the screen ends:\n"
      << screen.substr(screen.size() > 400 ? screen.size() - 400 : 0);
  EXPECT_EQ(filesIn(folder.path()), stop.files);
}

class WaitingTest : public ::testing::TestWithParam<WaitingDialogue> {};

TEST_P(WaitingTest, ScreenAndFolderAtEveryPause) {
  const WaitingDialogue& dialogue = GetParam();
  ScratchFolder folder;
  folder.write("level.dat", dialogue.world);
  HeldRun run(folder.path());
  for (const Stop& stop : dialogue.stops) {
    SCOPED_TRACE("after typing \"" + stop.typed + "\"");
    ASSERT_TRUE(stop.typed.empty() ? run.waitForRead() : run.type(stop.typed))
        << "the tool is not waiting for input:\n"
        << run.screen();
    expectStop(run, folder, stop);
  }
  ASSERT_TRUE(run.type(dialogue.lastAnswer));
  ToolRun ended = run.finish();
  EXPECT_TRUE(ended.exitedNormally) << "signal " << ended.signal;
  EXPECT_EQ(ended.exitStatus, dialogue.exitStatus);
  EXPECT_EQ(filesIn(folder.path()), dialogue.filesAtEnd);
}

// Wherever the tool waits, an interrupt ends it by that same signal, removes every working
// file the run made and keeps level.dat (old or new, as it is at that moment) and its copy.
TEST_P(WaitingTest, AnInterruptAtAnyPauseLeavesOnlyTheWorldAndItsCopy) {
  const WaitingDialogue& dialogue = GetParam();
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
    for (std::size_t at = 0; at < dialogue.stops.size(); ++at) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " at stop " + std::to_string(at));
      ScratchFolder folder;
      folder.write("level.dat", dialogue.world);
      HeldRun run(folder.path());
      for (std::size_t i = 0; i <= at; ++i) {
        const Stop& stop = dialogue.stops[i];
        ASSERT_TRUE(stop.typed.empty() ? run.waitForRead() : run.type(stop.typed));
      }
      Files expected;
      for (const auto& [name, bytes] : dialogue.stops[at].files) {
        if (name == "level.dat" || name == "level.dat.copy") {
          expected[name] = bytes;
        }
      }
      run.sendSignal(signal);
      ToolRun ended = run.finish();
      EXPECT_FALSE(ended.exitedNormally);
      EXPECT_EQ(ended.signal, signal);
      EXPECT_EQ(filesIn(folder.path()), expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogues, WaitingTest, ::testing::ValuesIn(waitingDialogues()),
                         [](const auto& test) { return test.param.name; });

// A second run in the same folder while the first waits, at the menu and at the health
// editor's DONE! pause: it says so and touches nothing, not even level.dat.copy. Once the first
// has ended, however it ended, the folder is free again.
TEST(TwoRunsTest, ASecondRunChangesNothingWhileTheFirstWaits) {
  const Bytes world = makeSampleWorld({});
  const Bytes healthier = makeSampleWorld({.health = 30});
  const std::string secondRunSays = kStartScreen + kLoading + kFolderInUse;
  for (const std::string& firstTyped : {std::string("x\n"), std::string("x\ny\nHealth\n30\n")}) {
    for (int firstEnd : {0, SIGKILL}) {
      SCOPED_TRACE("first run typed \"" + firstTyped + "\", ended by " +
                   (firstEnd == 0 ? "its last answer" : "SIGKILL"));
      ScratchFolder folder;
      folder.write("level.dat", world);
      HeldRun first(folder.path());
      ASSERT_TRUE(first.type(firstTyped));
      const Files whileFirstWaits = filesIn(folder.path());

      ToolRun second = runTool(folder.path(), "x\nn\n5\nStone\n10\nyes\nk\n");
      EXPECT_TRUE(second.exitedNormally && second.exitStatus == 1);
      EXPECT_EQ(second.output, secondRunSays);
      EXPECT_EQ(filesIn(folder.path()), whileFirstWaits);

      if (firstEnd == 0) {
        first.type("n\n5\nStone\n10\nyes\nk\n");
      } else {
        first.sendSignal(firstEnd);
      }
      first.finish();
      const Bytes left = readFile(folder.path() / "level.dat");
      ToolRun third = runTool(folder.path(), "x\ny\nHealth\n30\nk\n");
      EXPECT_TRUE(contains(third.output, "DONE! \n")) << third.output;
      Files expected = {{"level.dat", firstTyped == "x\n" && firstEnd == 0
                                          ? makeSampleWorld(withEntry({.health = 30}, 14, 1, 10))
                                          : healthier},
                        {"level.dat.copy", left}};
      // The first run's copy is the world before its edit, if it made one: that is kept.
      if (left != world) {
        expected["level.dat.copy.1"] = world;
      }
      EXPECT_EQ(filesIn(folder.path()), expected);
    }
  }
}

// A run killed at the health editor's DONE! pause leaves levelhealth.dat behind as a second
// name of the new level.dat. The next run must make its working file afresh, not write through
// that name into level.dat.
TEST(TwoRunsTest, AWorkingFileLeftAsAHardLinkToTheWorldIsNotWrittenThrough) {
  const Bytes world = makeSampleWorld({});
  ScratchFolder folder;
  folder.write("level.dat", world);
  {
    HeldRun first(folder.path());
    ASSERT_TRUE(first.type("x\ny\nHealth\n30\n"));
    ASSERT_TRUE(endsWith(first.screen(), kHealthDone));
    first.sendSignal(SIGKILL);
    first.finish();
  }
  ASSERT_EQ(filesIn(folder.path()).count("levelhealth.dat"), 1u);
  ToolRun second = runTool(folder.path(), "x\ny\nHealth\n40\nk\n");
  EXPECT_TRUE(contains(second.output, "DONE! \n")) << second.output;
  EXPECT_EQ(filesIn(folder.path()), (Files{{"level.dat", makeSampleWorld({.health = 40})},
                                           {"level.dat.copy", makeSampleWorld({.health = 30})},
                                           {"level.dat.copy.1", world}}));
}

}  // namespace

namespace {

// Two folders whose level.dat links to one world: while a run in one holds the world, a run in
// the other is told so and changes nothing; once the first has ended, the second can edit it.
TEST(TwoRunsTest, TwoFoldersLinkingOneWorldAreNeverEditedAtOnce) {
  const Bytes world = makeSampleWorld({});
  ScratchFolder worlds;
  ScratchFolder first;
  ScratchFolder second;
  worlds.write("world.dat", world);
  const std::filesystem::path target = worlds.path() / "world.dat";
  for (const ScratchFolder* folder : {&first, &second}) {
    ASSERT_EQ(::symlink(target.c_str(), (folder->path() / "level.dat").c_str()), 0);
  }
  HeldRun held(first.path());
  ASSERT_TRUE(held.type("x\n"));

  ToolRun other = runTool(second.path(), "x\ny\nHealth\n40\nk\n");
  EXPECT_EQ(other.output,
            kStartScreen + kLoading +
                "Another run of this tool is using this world, so nothing was changed. \n");
  EXPECT_TRUE(other.exitedNormally && other.exitStatus == 1);
  EXPECT_EQ(std::filesystem::directory_iterator(second.path())->path().filename(), "level.dat");
  EXPECT_FALSE(second.has("level.dat.copy"));

  ASSERT_TRUE(held.type("y\nHealth\n30\nk\n"));
  ToolRun ended = held.finish();
  EXPECT_TRUE(ended.exitedNormally && ended.exitStatus == 0);
  EXPECT_EQ(readFile(target), makeSampleWorld({.health = 30}));

  ToolRun after = runTool(second.path(), "x\ny\nHealth\n40\nk\n");
  EXPECT_TRUE(contains(after.output, kDone)) << after.output;
  EXPECT_EQ(readFile(target), makeSampleWorld({.health = 40}));
}

}  // namespace
