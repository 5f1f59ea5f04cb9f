#include "inventory/InventoryEditor.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/PendingEdits.h"
#include "inventory/RecordEdits.h"
#include "inventory/SlotListing.h"
#include "inventory/WriteEditsDialogue.h"
#include "player/DatabasePlayer.h"
#include "worldfile/StartCopy.h"

namespace {

// level.dat's slot numbers: -8 to 36 (lower numbers would index below the edit tables).
constexpr int kHighestSlotNumber = 36;
constexpr int kLowestSlotNumber = -8;
constexpr int kMaxCount = 255;
// Typing 108 is the tool's old self-test: it answers "it worked!" and is then refused like
// any other number above the highest slot. Users of earlier versions know it, so it stays.
constexpr int kSelfTestNumber = 108;

// The numbers the slot question takes: level.dat's slot numbers, or a record's Slot bytes. The
// refusals keep their texts for both.
struct SlotRange {
  int lowest;
  int highest;
};

// One cycle's answers, each checked.
struct Choice {
  int slotNumber;
  int id;     // the name table's
  int count;  // 0 leaves the count as it is
};

// A cycle's choice, or the run's end after a refused answer.
using CycleResult = platform::Result<Choice, EditResult>;
// The cycles ran until the user was done, or a refused answer ended the run.
using Cycles = platform::Result<void, EditResult>;

// A refused answer ends the run without level.dat.copy; unchanged, unless that removal failed.
EditResult refusedWith(const FileOutcome& removed) {
  return removed.ok() ? worldUnchanged() : EditResult(removed.failure());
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

// Asks for the slot, the name and the count, after the listing. `identifiersOnly`: the items
// are written by the game's identifier, so a name whose block or item the game no longer has
// is refused.
CycleResult askForChoice(Console& console, LoadedWorld& world, const NameTable& names,
                         SlotRange range, bool identifiersOnly) {
  console.print("What slot number would you like to change? look above for slot numbers \n");
  int slotNumber = console.readNumber();
  if (slotNumber == kSelfTestNumber) {
    console.print("it worked!");
    console.pressAnyKeyThenEnter("to continue");
  }
  if (slotNumber > range.highest) {
    return refuseSlot(console, world, "You can't have more than 36 slots! \n");
  }
  if (slotNumber < range.lowest) {
    return refuseSlot(console, world, "You can't have a slot number below -8! \n");
  }

  console.clearScreen();
  console.print("What do you want to change it to? (Enter block/item name) \n");
  const std::string name = console.readWord();
  std::optional<int> id = names.lookupName(name);
  if (!id) {
    return refuseAnswer(console, world,
                        "Error! No match found! Look at the file Hippos Are Pooping NOW! \n");
  }
  if (identifiersOnly && !names.isInGame(name)) {
    return refuseAnswer(console, world, kNotInThisVersion);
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
  return Choice{slotNumber, *id, count};
}

// Runs cycles until the user is done; a refused answer ends them with its result.
Cycles runCycles(Console& console, const std::function<Cycles()>& cycle) {
  std::string doneAnswer = "No";
  while (doneAnswer != "yes") {
    if (Cycles answered = cycle(); !answered.ok()) {
      return answered;
    }
    console.print("Are you done? Answer yes or no \n");
    doneAnswer = console.readWord();
    console.clearScreen();
  }
  return {};
}

// level.dat's inventory: the listing of the file as loaded, edits by slot byte.
EditResult editLevelDat(Console& console, LoadedWorld& world, const NameTable& names) {
  PendingEdits edits;
  Cycles cycles = runCycles(console, [&]() -> Cycles {
    listSlots(console, names);
    CycleResult answered =
        askForChoice(console, world, names, {kLowestSlotNumber, kHighestSlotNumber}, false);
    if (!answered.ok()) {
      return answered.failure();
    }
    const Choice& choice = answered.value();
    const int slotByte = choice.slotNumber + kSlotNumberOffset;
    if (choice.id < NameTable::kFirstItemId) {
      edits.chooseBlock(slotByte, choice.id);
    } else {
      edits.chooseItem(slotByte, choice.id);
    }
    edits.chooseCount(slotByte, choice.count);
    return {};
  });
  return cycles.ok() ? applyEdits(console, world, edits) : cycles.failure();
}

// The inventory of a player in the world's database: the listing of the record as found, edits
// by Slot byte.
EditResult editDatabasePlayer(Console& console, LoadedWorld& world, const NameTable& names,
                              DatabasePlayer& player) {
  const PlayerRecord& record = player.record();
  const SlotRange range{0, lastSlotOf(record)};
  const bool identifiers = takesIdentifiers(record);
  RecordEdits edits;
  Cycles cycles = runCycles(console, [&]() -> Cycles {
    printRecordSlots(console, names, record);
    CycleResult answered = askForChoice(console, world, names, range, identifiers);
    if (!answered.ok()) {
      return answered.failure();
    }
    const Choice& choice = answered.value();
    edits.choose(static_cast<std::uint8_t>(choice.slotNumber), choice.id, choice.count);
    return {};
  });
  return cycles.ok() ? applyRecordEdits(console, player, names, edits) : cycles.failure();
}

}  // namespace

EditResult runInventoryEditor(Console& console, LoadedWorld& world, DatabasePlayer* player) {
  console.clearScreen();
  const NameTable names;
  return player ? editDatabasePlayer(console, world, names, *player)
                : editLevelDat(console, world, names);
}
