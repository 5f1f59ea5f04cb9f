#include "inventory/InventoryEditor.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "inventory/InventoryWriter.h"
#include "inventory/NameTable.h"
#include "inventory/PendingEdits.h"
#include "inventory/SlotListing.h"
#include "worldfile/FileOutcome.h"
#include "worldfile/WorkingFiles.h"

namespace {

constexpr int kHighestSlotNumber = 36;
// Lower numbers would index below the edit tables (slot byte 0 takes the count of -8).
constexpr int kLowestSlotNumber = -8;
constexpr int kMaxCount = 255;
// Typing 108 is the tool's old self-test: it answers "it worked!" and is then refused like
// any other number above 36. Users of earlier versions know it, so it stays.
constexpr int kSelfTestNumber = 108;

enum class CycleResult { recorded, refused };

// The slot refusal pauses before level.dat.copy goes; the others remove it first.
void refuseSlot(Console& console, LoadedWorld& world, std::string_view message) {
  console.clearScreen();
  console.print(message);
  console.pressAnyKeyThenEnter("to continue");
  world.removeStartCopy();
}

void refuseAnswer(Console& console, LoadedWorld& world, std::string_view message) {
  console.clearScreen();
  console.print(message);
  world.removeStartCopy();
  console.pressAnyKeyThenEnter("to continue");
}

CycleResult runCycle(Console& console, LoadedWorld& world, const NameTable& names,
                     PendingEdits& edits) {
  listSlots(console, names);
  console.print("What slot number would you like to change? look above for slot numbers \n");
  int slotNumber = console.readNumber();
  if (slotNumber == kSelfTestNumber) {
    console.print("it worked!");
    console.pressAnyKeyThenEnter("to continue");
  }
  if (slotNumber > kHighestSlotNumber) {
    refuseSlot(console, world, "You can't have more than 36 slots! \n");
    return CycleResult::refused;
  }
  if (slotNumber < kLowestSlotNumber) {
    refuseSlot(console, world, "You can't have a slot number below -8! \n");
    return CycleResult::refused;
  }
  int slotByte = slotNumber + kSlotNumberOffset;

  console.clearScreen();
  console.print("What do you want to change it to? (Enter block/item name) \n");
  std::optional<int> id = names.lookupName(console.readWord());
  if (!id) {
    refuseAnswer(console, world,
                 "Error! No match found! Look at the file Hippos Are Pooping NOW! \n");
    return CycleResult::refused;
  }
  if (*id < NameTable::kFirstItemId) {
    edits.chooseBlock(slotByte, *id);
  } else {
    edits.chooseItem(slotByte, *id);
  }

  console.clearScreen();
  console.print("How much of it do you want? (1-255) \n");
  int count = console.readNumber();
  console.clearScreen();
  if (count > kMaxCount) {
    refuseAnswer(console, world, "You can't edit that much in!  Max is 255! \n");
    return CycleResult::refused;
  }
  if (count < 0) {
    refuseAnswer(console, world, "You can't edit in less than 0! \n");
    return CycleResult::refused;
  }
  // The count goes with the "Slot" tag one lower: in the game's files each entry's "Count"
  // stands before its "Slot", so the first "Count" after slot byte n + 8 is entry n + 9's.
  edits.chooseCount(slotByte - 1, count);
  return CycleResult::recorded;
}

}  // namespace

FileOutcome runInventoryEditor(Console& console, LoadedWorld& world) {
  console.clearScreen();
  const NameTable names;
  PendingEdits edits;
  std::string doneAnswer = "No";
  while (doneAnswer != "yes") {
    if (runCycle(console, world, names, edits) == CycleResult::refused) {
      return FileOutcome::ok();
    }
    console.print("Are you done? Answer yes or no \n");
    doneAnswer = console.readWord();
    console.clearScreen();
  }
  return applyEdits(console, world, edits);
}
