#include "inventory/InventoryEditor.h"

#include "player/DatabasePlayer.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/PendingEdits.h"
#include "inventory/SlotListing.h"
#include "inventory/WriteEditsDialogue.h"
#include "worldfile/StartCopy.h"

namespace {

constexpr int kHighestSlotNumber = 36;
// Lower numbers would index below the edit tables.
constexpr int kLowestSlotNumber = -8;
constexpr int kMaxCount = 255;
// Typing 108 is the tool's old self-test: it answers "it worked!" and is then refused like
// any other number above 36. Users of earlier versions know it, so it stays.
constexpr int kSelfTestNumber = 108;

// A cycle's edits recorded, or the run's end after a refused answer.
using CycleResult = std::optional<EditResult>;
constexpr std::nullopt_t kRecorded = std::nullopt;

// A refused answer ends the run without level.dat.copy; unchanged, unless that removal failed.
EditResult refusedWith(const FileOutcome& removed) {
  return removed.isOk() ? EditResult::unchanged() : EditResult::failed(removed);
}

// The slot refusal pauses before level.dat.copy goes; the others remove it first.
EditResult refuseSlot(Console& console, LoadedWorld& world, std::string_view message) {
  console.clearScreen();
  console.print(message);
  console.pressAnyKeyThenEnter("to continue");
  return refusedWith(world.removeStartCopy());
}

EditResult refuseAnswer(Console& console, LoadedWorld& world, std::string_view message) {
  console.clearScreen();
  console.print(message);
  FileOutcome removed = world.removeStartCopy();
  console.pressAnyKeyThenEnter("to continue");
  return refusedWith(removed);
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
    return refuseSlot(console, world, "You can't have more than 36 slots! \n");
  }
  if (slotNumber < kLowestSlotNumber) {
    return refuseSlot(console, world, "You can't have a slot number below -8! \n");
  }
  int slotByte = slotNumber + kSlotNumberOffset;

  console.clearScreen();
  console.print("What do you want to change it to? (Enter block/item name) \n");
  std::optional<int> id = names.lookupName(console.readWord());
  if (!id) {
    return refuseAnswer(console, world,
                        "Error! No match found! Look at the file Hippos Are Pooping NOW! \n");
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
    return refuseAnswer(console, world, "You can't edit that much in!  Max is 255! \n");
  }
  if (count < 0) {
    return refuseAnswer(console, world, "You can't edit in less than 0! \n");
  }
  edits.chooseCount(slotByte, count);
  return kRecorded;
}

}  // namespace

EditResult runInventoryEditor(Console& console, LoadedWorld& world, DatabasePlayer* player) {
  console.clearScreen();
  const NameTable names;
  if (player) {
    printRecordSlots(console, names, player->record());
    console.print(
        "This tool can't change the inventory of a world that keeps its player in its "
        "database yet, so nothing was changed. \n");
    console.pressAnyKeyThenEnter("to continue");
    return EditResult::unchanged();
  }
  PendingEdits edits;
  std::string doneAnswer = "No";
  while (doneAnswer != "yes") {
    if (CycleResult refused = runCycle(console, world, names, edits)) {
      return *refused;
    }
    console.print("Are you done? Answer yes or no \n");
    doneAnswer = console.readWord();
    console.clearScreen();
  }
  return applyEdits(console, world, edits);
}
