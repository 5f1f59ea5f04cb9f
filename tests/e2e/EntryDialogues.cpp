// Each chosen slot's count, block or item and variant land in that slot's own entry: after a
// gap in the inventory (the game leaves empty slots out), for a slot that is not there, and
// whatever the entry holds besides. A new block or item is its plain self: the Damage of its
// entry (a colour of wool, the wear of a tool) becomes 0 in its own width.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "GameNames.h"
#include "SampleWorld.h"
#include "TagBuilder.h"
#include "Transcript.h"
#include "WorldEdits.h"

using namespace transcript;

namespace {

// What the listing shows of an inventory: its entries above slot byte 8, in file order.
std::string listingOf(const std::vector<InventoryEntry>& inventory) {
  const std::map<int, std::string> names = namesById();
  std::string listing;
  for (const InventoryEntry& entry : inventory) {
    if (entry.slot > 8) {
      listing += "Slot " + std::to_string(entry.slot - 9) + " has " + names.at(entry.id) + "\n";
    }
  }
  return listing;
}

std::string cycles(const std::string& listing, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    all += listing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
  }
  return all;
}

// The sample world without its entry for slot byte 15 (slot number 6, empty): slot bytes 14
// and 16 stand side by side.
SampleWorldOptions withAGap() {
  SampleWorldOptions options;
  std::erase_if(options.inventory, [](const InventoryEntry& entry) { return entry.slot == 15; });
  return options;
}

// Entries for slot bytes 9 to 13, each with its Count before its Slot and its id after; the
// first four with a Damage of 14 in each width, byte to long, the last with none.
Bytes damagedEntries(const std::vector<int>& ids, const std::vector<int>& counts,
                     const std::vector<int>& damages) {
  const TagBuilder::Type widths[] = {TagBuilder::kByte, TagBuilder::kShort, TagBuilder::kInt,
                                     TagBuilder::kLong};
  TagBuilder tags;
  tags.compoundListTag("Inventory", ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    tags.byteTag("Count", counts[i]);
    if (i < std::size(widths)) {
      tags.integerTag(widths[i], "Damage", damages[i]);
    }
    tags.byteTag("Slot", static_cast<int>(9 + i)).shortTag("id", ids[i]).end();
  }
  return worldFileOf(tags);
}

}  // namespace

std::vector<Dialogue> inventoryEntryDialogues() {
  std::vector<Dialogue> dialogues;
  {
    const SampleWorldOptions options = withAGap();
    const Bytes world = makeSampleWorld(options);
    const std::string start = upToMenuOfSize(world.size());
    const std::string listing = listingOf(options.inventory);
    dialogues.push_back({"TheSlotAfterAGapGetsItsOwnCount", world, "x n 7 Stone 64 yes x",
                         start + cycles(listing, 1) + kInventoryDone,
                         worldAndCopy(makeSampleWorld(withEntry(options, 16, 1, 64)), world)});
    // Slot 6 is not in the world: its count goes nowhere, and its neighbours keep theirs.
    dialogues.push_back({"ASlotNotThereChangesNothing", world, "x n 6 Stone 64 yes x",
                         start + cycles(listing, 1) + kNoChosenSlot, worldAndCopy(world, world)});
    dialogues.push_back({"OnlyTheSlotThatIsThereChanges", world, "x n 6 Stone 64 no 7 Dirt 3 yes x",
                         start + cycles(listing, 2) + kInventoryDone,
                         worldAndCopy(makeSampleWorld(withEntry(options, 16, 3, 3)), world)});
  }
  {
    // Slot 8 holds red wool (Wool with Damage 14), slot 24 a Bow worn by 40.
    const SampleWorldOptions options;
    const Bytes world = makeSampleWorld(options);
    const std::string start = upToMenuOfSize(world.size());
    const std::string listing = listingOf(options.inventory);
    dialogues.push_back({"RedWoolBecomesPlainStone", world, "x n 8 Stone 5 yes x",
                         start + cycles(listing, 1) + kInventoryDone,
                         worldAndCopy(makeSampleWorld(withEntry(options, 17, 1, 5)), world)});
    dialogues.push_back({"AWornBowBecomesAnApple", world, "x n 24 Apple 3 yes x",
                         start + cycles(listing, 1) + kInventoryDone,
                         worldAndCopy(makeSampleWorld(withEntry(options, 33, 260, 3)), world)});
    // A count of 0 keeps the count, not the variant: the wool is still replaced.
    dialogues.push_back({"TheSameCountStillLosesTheVariant", world, "x n 8 Stone 0 yes x",
                         start + cycles(listing, 1) + kInventoryDone,
                         worldAndCopy(makeSampleWorld(withEntry(options, 17, 1, 8)), world)});
  }
  {
    const Bytes world = damagedEntries({35, 35, 257, 257, 35}, {1, 2, 3, 4, 5}, {14, 14, 14, 14});
    const std::string listing =
        "Slot 0 has Wool\nSlot 1 has Wool\nSlot 2 has IronPickaxe\nSlot 3 has IronPickaxe\n"
        "Slot 4 has Wool\n";
    dialogues.push_back(
        {"EveryWidthOfDamageBecomesZero", world,
         "x n 0 Stone 9 no 1 Dirt 0 no 2 Apple 7 no 3 Sand 8 no 4 Glass 6 yes x",
         upToMenu(nothingFound(world.size())) + cycles(listing, 5) + kInventoryDone,
         worldAndCopy(damagedEntries({1, 3, 260, 12, 20}, {9, 2, 7, 8, 6}, {0, 0, 0, 0}), world)});
  }
  {
    // An entry without a Count (slot 1): its block changes, and its neighbours' counts stay.
    const auto world = [](int id9, int count9, int id10, int id11, int count11) {
      TagBuilder tags;
      tags.compoundListTag("Inventory", 3);
      tags.byteTag("Count", count9).byteTag("Slot", 9).shortTag("id", id9).end();
      tags.byteTag("Slot", 10).shortTag("id", id10).end();
      tags.byteTag("Count", count11).byteTag("Slot", 11).shortTag("id", id11).end();
      return worldFileOf(tags);
    };
    const Bytes loaded = world(3, 4, 3, 3, 6);
    const std::string listing = "Slot 0 has Dirt\nSlot 1 has Dirt\nSlot 2 has Dirt\n";
    dialogues.push_back(
        {"AnEntryWithoutACountGetsItsBlockAlone", loaded, "x n 1 Stone 9 yes x",
         upToMenu(nothingFound(loaded.size())) + cycles(listing, 1) + kInventoryDone,
         worldAndCopy(world(3, 4, 1, 3, 6), loaded)});
  }
  return dialogues;
}
