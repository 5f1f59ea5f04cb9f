// Failures that come once a run's outcome is settled: a working file, or the start copy after a
// refused answer, that can't be removed, and a sync of the folder that fails after the rename.
// None of them undoes the outcome, and each is told with the file and the system's reason: a
// run that replaced level.dat still ends with 0, one that changed nothing with 2, as a file
// failed it. The whole transcript and every file are checked.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "WorldEdits.h"

namespace {

using namespace transcript;
using Files = std::map<std::string, Bytes>;

const std::vector<std::string> kUnlinkCalls = {"unlink", "unlinkat"};
const std::string kEio = "Input/output error";

struct FailedRemovalCase {
  std::string name;
  Bytes world;
  std::string input;
  // The files whose removal at the end fails, in the order the tool removes them.
  std::vector<std::string> unremovable;
  std::string output;
  int exitStatus;
  Files files;
};

std::ostream& operator<<(std::ostream& out, const FailedRemovalCase& removalCase) {
  return out << removalCase.name;
}

std::vector<FailedRemovalCase> failedRemovalCases() {
  const Bytes world = makeSampleWorld({});
  const Bytes healthier = makeSampleWorld({.health = 30});
  const Bytes creative = makeSampleWorld({.gameType = 1});
  // Two inventory entries: slot 5 is slot byte 14, Gravel (13) times 9, and the "Count" after
  // slot byte 13 is its own. The count pass makes it 10, the block pass Stone (1).
  const SampleWorldOptions twoSlots = {.inventory = {{13, 3, 5}, {14, 13, 9}}};
  const Bytes small = makeSampleWorld(twoSlots);
  const Bytes counted = makeSampleWorld(withEntry(twoSlots, 14, 13, 10));
  const Bytes stone = makeSampleWorld(withEntry(twoSlots, 14, 1, 10));
  const std::string smallStart = upToMenuOfSize(small.size());
  const std::string cycle = "Slot 4 has Dirt\nSlot 5 has Gravel\n" + kSlotQuestion + kNameQuestion +
                            kCountQuestion + kDoneQuestion;
  const Bytes newer = makeSampleWorld({.layout = WorldLayout::today});
  SummaryLines newerLines = nothingFound(newer.size());
  newerLines.levelName = "My World";
  newerLines.gameType = "Survival \n";
  newerLines.spawn = "X 128 Y 64 Z 130";
  const std::string start = upToMenuOfSize(world.size());
  const auto removal = [&](const std::string& file) { return couldNot("remove", file, kEio); };
  const std::string refusal =
      "Error! No match found! Look at the file Hippos Are Pooping NOW! \n" + kContinue;
  return {
      {"HealthAfterDone",
       world,
       "x y Health 30 x",
       {"levelhealth.dat"},
       start + kSettingQuestion + kHealthQuestion + kHealthDone + removal("levelhealth.dat"),
       0,
       {{"level.dat", healthier}, {"level.dat.copy", world}, {"levelhealth.dat", healthier}}},
      {"GameModeAfterDone",
       world,
       "x y Gamemode creative x",
       {"level.dat.gametypechanger"},
       start + kSettingQuestion + kGameModeQuestion + kGameModeDone +
           removal("level.dat.gametypechanger"),
       0,
       {{"level.dat", creative},
        {"level.dat.copy", world},
        {"level.dat.gametypechanger", creative}}},
      // Of two that can't be removed, the first is told.
      {"InventoryAfterDone",
       small,
       "x n 5 Stone 10 yes x",
       {"level.dat.countfinder", "level.dat.USETHISONEMAN"},
       smallStart + cycle + kInventoryDone + removal("level.dat.countfinder"),
       0,
       {{"level.dat", stone},
        {"level.dat.copy", small},
        {"level.dat.countfinder", counted},
        {"level.dat.USETHISONEMAN", stone}}},
      {"HealthWithNothingToChange",
       newer,
       "x y Health 30 x",
       {"levelhealth.dat"},
       kStartScreen + kLoading + summary(newerLines) + kCopyTheFolder + kMenuQuestion +
           kSettingQuestion + kHealthQuestion + kNoHealth + removal("levelhealth.dat"),
       2,
       {{"level.dat", newer}, {"level.dat.copy", newer}, {"levelhealth.dat", newer}}},
      {"InventoryWithNothingToChange",
       small,
       "x n 36 Stone 3 yes x",
       {"level.dat.countfinder"},
       smallStart + cycle + kNoChosenSlot + removal("level.dat.countfinder"),
       2,
       {{"level.dat", small}, {"level.dat.copy", small}, {"level.dat.countfinder", small}}},
      // A refused answer removes the start copy the run made; where it can't, the run says so.
      {"StartCopyAfterARefusedName",
       small,
       "x n 3 Stoen x",
       {"level.dat.copy"},
       smallStart + "Slot 4 has Dirt\nSlot 5 has Gravel\n" + kSlotQuestion + kNameQuestion +
           refusal + removal("level.dat.copy") + kNothingChanged,
       2,
       {{"level.dat", small}, {"level.dat.copy", small}}},
  };
}

class FailedRemovalTest : public ::testing::TestWithParam<FailedRemovalCase> {};

TEST_P(FailedRemovalTest, IsToldAndTheOutcomeStands) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const FailedRemovalCase& removalCase = GetParam();
  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", removalCase.world);
    calls = traceCalls(folder.path(), removalCase.input, kUnlinkCalls);
  }
  // A file's removal at the end is its last unlink that removed something; the others clear its
  // name before it is made.
  std::vector<Injection> injections;
  for (const std::string& file : removalCase.unremovable) {
    const TracedCall* last = nullptr;
    for (const TracedCall& call : calls) {
      if (call.file == file && call.result == 0) {
        last = &call;
      }
    }
    ASSERT_NE(last, nullptr) << file << " is never removed";
    if (!injections.empty() && injections.back().syscall == last->name) {
      injections.back().alsoAt = last->number;
    } else {
      injections.push_back({last->name, last->number, "error=EIO"});
    }
  }
  ScratchFolder folder;
  folder.write("level.dat", removalCase.world);
  RunOptions options;
  options.wrapper = straceInjecting(injections, false);
  ToolRun run = runTool(folder.path(), removalCase.input, options);
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.output, removalCase.output);
  EXPECT_EQ(run.exitStatus, removalCase.exitStatus);
  EXPECT_EQ(filesIn(folder.path()), removalCase.files);
}

INSTANTIATE_TEST_SUITE_P(Removals, FailedRemovalTest, ::testing::ValuesIn(failedRemovalCases()),
                         [](const auto& test) { return test.param.name; });

// The folder is synced once level.dat is the new world: a failure there can't be undone, and
// only leaves the rename less safe from a power cut until the system writes the folder out.
// The edit stands and says "DONE!"; the warning comes after, with the reason.
TEST(FailedFolderSyncTest, IsAWarningAfterTheEdit) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const EditPath& path : editingPaths(0)) {
    SCOPED_TRACE(path.name);
    std::vector<TracedCall> calls;
    std::string finishedOutput;
    {
      ScratchFolder folder;
      folder.write("level.dat", path.loadedBytes());
      calls = traceCalls(folder.path(), path.input, kSyncCalls, &finishedOutput);
    }
    const TracedCall* folderSync = nullptr;
    for (const TracedCall& call : calls) {
      if (isOneOf(call.name, kSyncCalls) && call.opensFolder()) {
        folderSync = &call;
      }
    }
    ASSERT_NE(folderSync, nullptr) << "the folder is never synced";
    ScratchFolder folder;
    folder.write("level.dat", path.loadedBytes());
    RunOptions options;
    options.wrapper = straceInjecting(folderSync->name, folderSync->number, "error=EIO", false);
    ToolRun run = runTool(folder.path(), path.input, options);
    ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
    EXPECT_EQ(run.output, finishedOutput +
                              "Warning: could not sync this folder: Input/output error. level.dat "
                              "is the new world, but until the system writes the folder out a "
                              "power cut may bring back the old one. \n");
    EXPECT_EQ(run.exitStatus, 0);
    expectFolder(filesIn(folder.path()), path.editedBytes(), path.loadedBytes(), path.loadedBytes(),
                 path.editedBytes());
  }
}

}  // namespace
