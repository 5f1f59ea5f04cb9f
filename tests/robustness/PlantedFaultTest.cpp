// Every dialogue of the end-to-end tables, and each edit of a world of several stream buffers,
// with faults planted in the tool's calls: no kernel copy at all (the tool then copies through
// its own buffers), a kernel copy that copies half a step and then fails, at once or after a
// first step of 16 MiB (the buffers must go on from where it stopped, and count what it
// copied), and writes that write only part of their bytes. None of them may show: the output, the
// size in the summary and every file must be byte for byte those of an undisturbed run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "EditPaths.h"
#include "PlantedFaults.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

using namespace planted;

struct FaultSet {
  std::string label;
  std::vector<std::string> faults;
};

// Short writes come with no kernel copy, so that the start copy is written by writes too, and
// once with no hard links, so that the staged world is a copy written by them as well.
const std::vector<FaultSet> kFaultSets = {
    {"NoKernelCopy", {kNoKernelCopy}},
    {"HalfAKernelCopy", {kHalfAKernelCopy}},
    {"HalfWrites", {kNoKernelCopy, kHalfWrites}},
    {"OneByteWrites", {kNoKernelCopy, kOneByteWrites, kNoHardLinks}},
};

const FaultSet& faultSet(const std::string& label) {
  for (const FaultSet& set : kFaultSets) {
    if (set.label == label) {
      return set;
    }
  }
  throw std::logic_error("no fault set " + label);
}

// Every row of every table, under the faults: the same dialogue, the same bytes.
std::vector<Dialogue> everyDialogueUnder(const std::string& label) {
  std::vector<Dialogue> dialogues;
  for (const DialogueTable& table : allDialogueTables()) {
    for (Dialogue dialogue : table.dialogues) {
      dialogue.name = table.name + "_" + dialogue.name;
      dialogue.options = withFaults(dialogue.options, faultSet(label).faults);
      dialogues.push_back(std::move(dialogue));
    }
  }
  return dialogues;
}

INSTANTIATE_TEST_SUITE_P(NoKernelCopy, DialogueTest,
                         ::testing::ValuesIn(everyDialogueUnder("NoKernelCopy")), DialogueName());
INSTANTIATE_TEST_SUITE_P(HalfAKernelCopy, DialogueTest,
                         ::testing::ValuesIn(everyDialogueUnder("HalfAKernelCopy")),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(HalfWrites, DialogueTest,
                         ::testing::ValuesIn(everyDialogueUnder("HalfWrites")), DialogueName());
INSTANTIATE_TEST_SUITE_P(OneByteWrites, DialogueTest,
                         ::testing::ValuesIn(everyDialogueUnder("OneByteWrites")), DialogueName());

struct BigWorldCase {
  std::string pathName;
  FaultSet faults;
};

std::vector<BigWorldCase> bigWorldCases() {
  std::vector<BigWorldCase> cases;
  for (const EditPath& path : editingPaths(0)) {
    for (const FaultSet& set : kFaultSets) {
      cases.push_back({path.name, set});
    }
  }
  return cases;
}

class BigWorldUnderFaultsTest : public ::testing::TestWithParam<BigWorldCase> {};

// A world of several stream buffers (and an odd size): a copy loop that stops after its first
// buffer, or counts what the kernel copied before it failed as nothing, shows here.
TEST_P(BigWorldUnderFaultsTest, EditsAsWithoutThem) {
  const BigWorldCase& bigCase = GetParam();
  const EditPath path = pathNamed(bigCase.pathName, 300 * 1024 + 7);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  ScratchFolder folder;
  folder.write("level.dat", loaded);
  ToolRun run = runTool(folder.path(), path.input, withFaults({}, bigCase.faults.faults));
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, 0);
  const std::string upToMenu = transcript::upToMenuOfSize(loaded.size());
  EXPECT_EQ(run.output.substr(0, upToMenu.size()), upToMenu);

  ScratchFolder undisturbed;
  undisturbed.write("level.dat", loaded);
  EXPECT_EQ(run.output, runTool(undisturbed.path(), path.input).output);
  expectFolder(filesIn(folder.path()), edited, loaded, loaded, edited);
}

// A world of more than one step of the kernel copy (16 MiB): the kernel copies the first step
// whole, half of the second, and then stops. The buffers go on from there, and the size counts
// every byte.
TEST(KernelCopyStopsPartWayTest, TheBuffersGoOnFromWhereItStopped) {
  const EditPath path = pathNamed("Health", (16u << 20) + 300 * 1024 + 7);
  const Bytes loaded = path.loadedBytes();
  ScratchFolder folder;
  folder.write("level.dat", loaded);
  ToolRun run = runTool(folder.path(), path.input, withFaults({}, {kHalfALaterKernelCopy}));
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, 0);
  const std::string upToMenu = transcript::upToMenuOfSize(loaded.size());
  EXPECT_EQ(run.output.substr(0, upToMenu.size()), upToMenu);
  expectFolder(filesIn(folder.path()), path.editedBytes(), loaded, loaded, path.editedBytes());
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, BigWorldUnderFaultsTest,
                         ::testing::ValuesIn(bigWorldCases()), [](const auto& test) {
                           return test.param.pathName + "_" + test.param.faults.label;
                         });

}  // namespace
