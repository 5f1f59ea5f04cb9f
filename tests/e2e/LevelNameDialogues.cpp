// A world whose name is a text that spells out whole-looking tags of every field the tool reads
// and writes (Health, GameType, Slot, Count, id), and a "LevelName" whose length would run past
// the end of the file. The name is text: the summary shows the real fields, every editor and
// every pass leaves the name byte for byte as it was, and the listing shows only the real slots.

#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "TagBuilder.h"
#include "Transcript.h"
#include "WorldEdits.h"

using namespace transcript;

namespace {

// What the summary shows of the name: its first 99 bytes, all of them letters here, so that the
// transcript is plain text.
const std::string kShownName =
    "The name of this world spells out tags that are not tags, as a player may type them in. The "
    "name go";

// The whole-looking tags come after the part the summary shows. Each one's value differs from
// the real one's, so that a tag taken from the name shows on the screen or in the files: 95.5
// hearts, a game mode of 5, and an entry for slot bytes 11 and 12 whose count and id an
// inventory edit of slots 2 and 3 would rewrite.
std::string levelName() {
  const Bytes spelled = TagBuilder()
                            .shortTag("Health", 191)
                            .intTag("GameType", 5)
                            .byteTag("Slot", 11)
                            .byteTag("Count", 64)
                            .byteTag("Slot", 12)
                            .shortTag("id", 276)
                            .head(TagBuilder::kString, "LevelName")
                            .raw({0xFF, 0xFF})
                            .raw("!")
                            .bytes();
  return kShownName + std::string(spelled.begin(), spelled.end());
}

SampleWorldOptions worldOptions() {
  return {.levelName = levelName(), .inventory = {{9, 1, 5}, {10, 3, 2}, {11, 2, 1}, {12, 5, 4}}};
}

const std::string kListing =
    "Slot 0 has Stone\n"
    "Slot 1 has Dirt\n"
    "Slot 2 has Grass\n"
    "Slot 3 has WoodenPlank\n";

std::string cycle() {
  return kListing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
}

}  // namespace

std::vector<Dialogue> levelNameDialogues() {
  const SampleWorldOptions options = worldOptions();
  const Bytes world = makeSampleWorld(options);
  SummaryLines lines;
  lines.levelName = kShownName;
  lines.size = std::to_string(world.size());
  const std::string start = upToMenu(lines);
  SampleWorldOptions healthier = options;
  healthier.health = 30;
  SampleWorldOptions creative = options;
  creative.gameType = 1;
  // Slot 3 is slot byte 12, slot 2 slot byte 11.
  const SampleWorldOptions edited = withEntry(withEntry(options, 12, 1, 10), 11, 256, 1);
  return {
      {"HealthLeavesTheNameAlone", world, "x y Health 30 x",
       start + kSettingQuestion + kHealthQuestion + kHealthDone,
       worldAndCopy(makeSampleWorld(healthier), world)},
      {"GameModeLeavesTheNameAlone", world, "x y Gamemode creative x",
       start + kSettingQuestion + kGameModeQuestion + kGameModeDone,
       worldAndCopy(makeSampleWorld(creative), world)},
      // The count, block and item passes each have something to change.
      {"InventoryLeavesTheNameAlone", world, "x n 3 Stone 10 no 2 IronShovel 1 yes x",
       start + cycle() + cycle() + kInventoryDone, worldAndCopy(makeSampleWorld(edited), world)},
  };
}
