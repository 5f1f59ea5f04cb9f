// What may stand at a working file's name before a run: a folder, which the tool can't remove
// and refuses to write through, with the system's reason; or a file left by a run that was
// killed, which the tool replaces with its own (a start copy it keeps as an earlier one).

#include <algorithm>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"
#include "WorldEdits.h"

using namespace transcript;

namespace {

// Two inventory entries: slot number 5 (slot byte 14) holds Gravel.
const SampleWorldOptions kWorld = {.inventory = {{13, 3, 5}, {14, 13, 9}}};
const std::string kListing = "Slot 4 has Dirt\nSlot 5 has Gravel\n";

struct Edit {
  std::string label;
  std::string input;
  std::string dialogue;  // after the menu question, up to the edit's own end
  std::string done;      // what a finished edit then says
  Bytes edited;
  std::vector<std::string> workingFiles;  // the names tried with this edit
};

std::vector<Edit> edits() {
  const std::string cycle =
      kListing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
  SampleWorldOptions healthier = kWorld;
  healthier.health = 30;
  SampleWorldOptions creative = kWorld;
  creative.gameType = 1;
  // The count pass rewrites level.dat.countfinder. A block leaves the item pass nothing to
  // change, so level.dat.backup is a hard link to level.dat.USETHISONEMAN; an item leaves the
  // block pass nothing, so level.dat.USETHISONEMAN is a hard link to level.dat.countfinder.
  // Every edit makes the start copy and the staged world alike, so one edit tries those.
  return {
      {"Health",
       "x y Health 30 x",
       kSettingQuestion + kHealthQuestion,
       kHealthDone,
       makeSampleWorld(healthier),
       {"level.dat.copy", "levelhealth.dat", "level.dat.replacing"}},
      {"GameMode",
       "x y Gamemode creative x",
       kSettingQuestion + kGameModeQuestion,
       kGameModeDone,
       makeSampleWorld(creative),
       {"level.dat.gametypechanger"}},
      {"Block",
       "x n 5 Stone 10 yes x",
       cycle,
       kInventoryDone,
       makeSampleWorld(withEntry(kWorld, 14, 1, 10)),
       {"level.dat.countfinder", "level.dat.USETHISONEMAN", "level.dat.backup"}},
      {"Item",
       "x n 5 IronShovel 10 yes x",
       cycle,
       kInventoryDone,
       makeSampleWorld(withEntry(kWorld, 14, 256, 10)),
       {"level.dat.USETHISONEMAN", "level.dat.backup"}},
  };
}

}  // namespace

std::vector<Dialogue> workingFileNameDialogues() {
  const Bytes world = makeSampleWorld(kWorld);
  const std::string start = upToMenuOfSize(world.size());
  std::vector<Dialogue> dialogues;
  for (const Edit& edit : edits()) {
    for (const std::string& name : edit.workingFiles) {
      std::string row = edit.label + "_" + name;
      std::replace(row.begin(), row.end(), '.', '_');
      const std::string removeFailed = couldNot("remove", name, "Is a directory");
      Dialogue folder{row + "_IsAFolder", world, edit.input};
      folder.placedFolders = {name};
      if (name == "level.dat.copy") {
        // Found at loading: the run stops before the summary, with no way back to make.
        folder.expectedOutput = kStartScreen + kLoading + removeFailed + kStartCopyFailed;
        folder.expectedFiles = worldOnly(world);
      } else {
        folder.expectedOutput = start + edit.dialogue + removeFailed + kNothingChanged;
        folder.expectedFiles = worldAndCopy(world, world);
      }
      dialogues.push_back(folder);

      const Bytes left = toBytes("what a killed run left");
      Dialogue leftover{row + "_LeftByAKilledRun", world, edit.input,
                        start + edit.dialogue + edit.done, worldAndCopy(edit.edited, world)};
      leftover.placedFiles = {{name, left}};
      if (name == "level.dat.copy") {
        // A start copy that is not the world may be the only record of an earlier one: it is
        // kept under a number, not replaced.
        leftover.expectedOutput.insert(
            leftover.expectedOutput.find(kLoading) + kLoading.size(),
            "Your earlier level.dat.copy is kept as level.dat.copy.1. \n");
        leftover.expectedFiles["level.dat.copy.1"] = left;
      }
      dialogues.push_back(leftover);
    }
  }
  return dialogues;
}
