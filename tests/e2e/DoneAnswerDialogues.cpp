// The answer to "Are you done?": only exactly "yes" applies the edits; every other word starts
// another cycle, and a blank line is no answer at all.

#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"
#include "WorldEdits.h"

using namespace transcript;

std::vector<Dialogue> doneAnswerDialogues() {
  // One entry, slot number 0: its "Count" follows slot byte 8.
  const SampleWorldOptions options = {.inventory = {{8, 3, 4}, {9, 13, 9}}};
  const Bytes world = makeSampleWorld(options);
  const SampleWorldOptions stone = withEntry(options, 9, 1, 10);
  const SampleWorldOptions sand = withEntry(options, 9, 12, 20);
  const std::string cycle =
      "Slot 0 has Gravel\n" + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
  const std::string start = upToMenuOfSize(world.size()) + cycle;

  std::vector<Dialogue> dialogues;
  // The second cycle's choice is the one written: the first answer was no "yes".
  for (const std::string answer : {"y", "Yes", "YES", "n", "NO", "nope", "yess"}) {
    dialogues.push_back({"Answer_" + answer + "_StartsAnotherCycle", world,
                         "x n 0 Stone 10 " + answer + " 0 Sand 20 yes x",
                         start + cycle + kInventoryDone,
                         worldAndCopy(makeSampleWorld(sand), world)});
  }
  dialogues.push_back({"Yes_AppliesTheEdits", world, "x n 0 Stone 10 yes x", start + kInventoryDone,
                       worldAndCopy(makeSampleWorld(stone), world)});
  // Blank lines answer nothing: the question waits for a word, as every read does.
  dialogues.push_back({"BlankLinesAreNoAnswer", world, "x n 0 Stone 10\n\n\n\nyes x",
                       start + kInventoryDone, worldAndCopy(makeSampleWorld(stone), world)});
  dialogues.push_back({"BlankLinesThenTheInputEnds", world, "x n 0 Stone 10\n\n\n",
                       start + kInputEnded, worldAndCopy(world, world)});
  return dialogues;
}
