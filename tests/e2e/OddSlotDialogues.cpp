// A world whose inventory holds slot bytes beyond the editor's tables (46, 100 and 255), each
// right after an entry the user edits: the listing shows them, and no edit reads or writes
// past its tables or changes them.

#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"

using namespace transcript;

namespace {

// In file order: slot bytes 9 and 45 each follow an entry with a slot byte the tables do not
// have, or have out of order.
SampleWorldOptions oddSlots(int id9, int count9, int id45, int count45) {
  return {.inventory = {{8, 3, 4},
                        {9, id9, count9},
                        {46, 5, 7},
                        {44, 2, 3},
                        {45, id45, count45},
                        {100, 20, 3},
                        {255, 50, 1}}};
}

}  // namespace

std::vector<Dialogue> oddSlotDialogues() {
  const SampleWorldOptions options = oddSlots(13, 9, 4, 16);
  const Bytes world = makeSampleWorld(options);
  const std::string listing =
      "Slot 0 has Gravel\n"
      "Slot 37 has WoodenPlank\n"
      "Slot 35 has Grass\n"
      "Slot 36 has Cobblestone\n"
      "Slot 91 has Glass\n"
      "Slot 246 has Torch\n";
  const std::string cycle =
      listing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
  SampleWorldOptions healthier = options;
  healthier.health = 30;
  return {
      // Counts, blocks and items: all three passes rewrite.
      {"SlotsBesideThemAreEdited", world, "x n 0 Stone 10 no 36 IronShovel 5 yes x",
       upToMenuOfSize(world.size()) + cycle + cycle + kInventoryDone,
       worldAndCopy(makeSampleWorld(oddSlots(1, 10, 256, 5)), world)},
      // Slot number 37 would be slot byte 46: it is refused, not looked up.
      {"TheirSlotNumberIsRefused", world, "x n 37 x",
       upToMenuOfSize(world.size()) + listing + kSlotQuestion +
           "You can't have more than 36 slots! \n" + kContinue,
       worldOnly(world)},
      {"HealthEditLeavesThemAlone", world, "x y Health 30 x",
       upToMenuOfSize(world.size()) + kSettingQuestion + kHealthQuestion + kHealthDone,
       worldAndCopy(makeSampleWorld(healthier), world)},
  };
}
