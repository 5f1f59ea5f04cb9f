#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "TagBuilder.h"
#include "Transcript.h"
#include "WorldEdits.h"

using namespace transcript;
using namespace std::string_literals;

namespace {

// What the default sample world's slot listing shows: slot bytes 9 to 44 as slot numbers 0 to
// 35, with the names of what the default inventory holds there.
const std::string kDefaultListing =
    "Slot 0 has Stone\n"
    "Slot 1 has Dirt\n"
    "Slot 2 has Grass\n"
    "Slot 3 has WoodenPlank\n"
    "Slot 4 has Sand\n"
    "Slot 5 has Gravel\n"
    "Slot 6 has NOTHING\n"
    "Slot 7 has Glass\n"
    "Slot 8 has Wool\n"
    "Slot 9 has Wool\n"
    "Slot 10 has BrickBlock\n"
    "Slot 11 has Chest\n"
    "Slot 12 has CraftingTable\n"
    "Slot 13 has Furnace\n"
    "Slot 14 has NOTHING\n"
    "Slot 15 has Ladder\n"
    "Slot 16 has Sandstone\n"
    "Slot 17 has StoneBrick\n"
    "Slot 18 has Coal\n"
    "Slot 19 has Diamond\n"
    "Slot 20 has IronIngot\n"
    "Slot 21 has GoldIngot\n"
    "Slot 22 has NOTHING\n"
    "Slot 23 has Stick\n"
    "Slot 24 has Bow\n"
    "Slot 25 has Arrow\n"
    "Slot 26 has IronAxe\n"
    "Slot 27 has FlintAndSteel\n"
    "Slot 28 has CookedPorkchop\n"
    "Slot 29 has NOTHING\n"
    "Slot 30 has Sapling\n"
    "Slot 31 has Cactus\n"
    "Slot 32 has Seeds\n"
    "Slot 33 has NOTHING\n"
    "Slot 34 has TNT\n"
    "Slot 35 has WoodenStairs\n";

const std::string kSlotRefusal = "You can't have more than 36 slots! \n" + kContinue;
const std::string kLowSlotRefusal = "You can't have a slot number below -8! \n" + kContinue;
const std::string kNoMatch =
    "Error! No match found! Look at the file Hippos Are Pooping NOW! \n" + kContinue;
const std::string kCountRefusal = "You can't edit that much in!  Max is 255! \n" + kContinue;
const std::string kNegativeCount = "You can't edit in less than 0! \n" + kContinue;

// One full cycle of the editor as the user sees it.
std::string cycle(const std::string& listing) {
  return listing + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;
}

std::string upToEditor(const Bytes& world, const std::string& levelName = "My World",
                       const std::string& gameType = "Survival \n") {
  SummaryLines lines;
  lines.levelName = levelName;
  lines.size = std::to_string(world.size());
  lines.gameType = gameType;
  return upToMenu(lines);
}

// The default world with some inventory entries changed: {slot byte, id, count}, each in its
// plain form (Damage 0).
Bytes defaultWorldWith(std::initializer_list<InventoryEntry> changes,
                       SampleWorldOptions options = {}) {
  for (const InventoryEntry& change : changes) {
    options = withEntry(options, change.slot, change.id, change.count);
  }
  return makeSampleWorld(options);
}

}  // namespace

std::vector<Dialogue> inventoryEditDialogues() {
  const Bytes world = makeSampleWorld({});
  const std::string start = upToEditor(world);
  std::vector<Dialogue> dialogues = {
      // Item, block, "NOTHING", a name in both halves (the block) and count 0 (unchanged).
      {"RealisticWorldEditedInSeveralCycles", world,
       "x n\n0 Apple 5 no\n3 Stone 0 no\n35 NOTHING 0 no\n10 Seeds 12 no\n12 IronShovel 1 yes\nx\n",
       start + cycle(kDefaultListing) + cycle(kDefaultListing) + cycle(kDefaultListing) +
           cycle(kDefaultListing) + cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(
           defaultWorldWith({{9, 260, 5}, {12, 1, 48}, {44, 0, 10}, {19, 59, 12}, {21, 256, 1}}),
           world)},
      {"LaterChoiceForASlotWins", world, "x n 2 Apple 5 no 2 Bed 7 no 4 Stone 1 no 4 Cake 2 yes x",
       start + cycle(kDefaultListing) + cycle(kDefaultListing) + cycle(kDefaultListing) +
           cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(defaultWorldWith({{11, 26, 7}, {13, 354, 2}}), world)},
      // -1 picks slot byte 8, whose entry the listing never shows.
      {"HiddenSlotMinusOne", world, "x n -1 Torch 9 yes x",
       start + cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(defaultWorldWith({{8, 50, 9}}), world)},
      // 36 picks slot byte 45, which no entry has: nothing is found to change.
      {"SlotThirtySixIsNotInThisWorld", world, "x n 36 Stone 3 yes x",
       start + cycle(kDefaultListing) + kNoChosenSlot, worldAndCopy(world, world)},
      // -8 picks slot byte 1, the lowest the editor takes. Its entry holds an IronPickaxe worn
      // by 3 (Damage 3): the Dirt that takes its place is plain Dirt.
      {"LowestSlotMinus8", world, "x n -8 Dirt 7 yes x",
       start + cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(defaultWorldWith({{1, 3, 7}}), world)},
      {"LargestCountIsWritten", world, "x n 5 Stone 255 yes x",
       start + cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(defaultWorldWith({{14, 1, 255}}), world)},
      {"TheLastPauseEndsWithTheInput", world, "x n 0 Apple 5 yes",
       start + cycle(kDefaultListing) + kInventoryDone,
       worldAndCopy(defaultWorldWith({{9, 260, 5}}), world)},
  };
  for (std::string menuAnswer : {"n", "Y", "yes", "no"}) {
    dialogues.push_back(
        {"MenuAnswer_" + menuAnswer + "_OpensTheEditor", world, "x " + menuAnswer + "\n",
         start + kDefaultListing + kSlotQuestion + kInputEnded, worldAndCopy(world, world)});
  }
  for (std::string setting : {"health", "gamemode", "Inventory"}) {
    dialogues.push_back({"Setting_" + setting + "_OpensTheEditor", world, "x y " + setting + "\n",
                         start + kSettingQuestion + kDefaultListing + kSlotQuestion + kInputEnded,
                         worldAndCopy(world, world)});
  }
  {
    const SampleWorldOptions options{.gameType = 1};
    const Bytes creative = makeSampleWorld(options);
    dialogues.push_back({"CreativeWorldCanStillBeEdited", creative, "x n 1 Glass 20 yes x",
                         upToEditor(creative, "My World",
                                    "Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n") +
                             cycle(kDefaultListing) + kInventoryDone,
                         worldAndCopy(defaultWorldWith({{10, 20, 20}}, options), creative)});
  }
  {
    // Entries for slot bytes 0 to 5 only: the chosen slot byte 29 occurs nowhere, so the world
    // comes out byte for byte identical.
    const Bytes small = makeSampleWorld(
        {.inventory = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}, {4, 5, 5}, {5, 6, 6}}});
    dialogues.push_back({"WorldWithoutTheChosenSlotIsLeftAlone", small, "x n 20 Diamond 5 yes x",
                         upToEditor(small) + cycle("") + kNoChosenSlot,
                         worldAndCopy(small, small)});
  }
  {
    // A world with an entry for slot byte 45 as well: slot 36 picks it.
    SampleWorldOptions options;
    options.inventory.push_back({45, 4, 16});
    const Bytes withSlot45 = makeSampleWorld(options);
    dialogues.push_back({"SlotThirtySixIsWrittenWhereTheWorldHasIt", withSlot45,
                         "x n 36 Stone 3 yes x",
                         upToEditor(withSlot45) +
                             cycle(kDefaultListing + "Slot 36 has Cobblestone\n") + kInventoryDone,
                         worldAndCopy(defaultWorldWith({{45, 1, 3}}, options), withSlot45)});
  }
  {
    // Another "Slot" between the chosen slot's "Slot" and its "id": the id written is the
    // first one after the chosen slot, and the "Slot" passed over on the way selects nothing.
    const auto inventory = [](int count, int id) {
      TagBuilder tags;
      tags.compoundListTag("Inventory", 3);
      tags.byteTag("Count", 4).byteTag("Slot", 13).shortTag("id", 2).end();
      tags.byteTag("Count", count).byteTag("Slot", 14).byteTag("Slot", 15).shortTag("id", id);
      tags.end();
      tags.byteTag("Count", 6).byteTag("Slot", 16).shortTag("id", 4).end();
      return worldFileOf(tags);
    };
    const Bytes nested = inventory(5, 3);
    dialogues.push_back({"SlotTagBetweenAChosenSlotAndItsId", nested, "x n 5 Stone 9 yes x",
                         upToMenu(nothingFound(nested.size())) +
                             cycle("Slot 4 has Grass\nSlot 5 has Dirt\nSlot 7 has Cobblestone\n") +
                             kInventoryDone,
                         worldAndCopy(inventory(9, 1), nested)});
  }
  {
    // The count and the id are written whole in the width of the tags the world has for them,
    // shorts and ints here. The names that are not whole tags (in a text, inside longer names)
    // select and take nothing.
    const auto inventory = [](int count, int id) {
      TagBuilder tags;
      tags.compoundListTag("Inventory", 2);
      tags.stringTag("CustomName", "Slot\x0a").shortTag("Count", 3).byteTag("Slots", 10);
      tags.intTag("Slot", 9).intTag("MaxCount", 64).intTag("id", 4).end();
      tags.shortTag("Count", count).intTag("Slot", 10).intTag("Fluid", 7).intTag("id", id).end();
      return worldFileOf(tags);
    };
    const Bytes wide = inventory(2, 260);
    dialogues.push_back({"WideTagsAreWrittenInTheirWidth", wide, "x n 1 Stone 200 yes x",
                         upToMenu(nothingFound(wide.size())) +
                             cycle("Slot 0 has Cobblestone\nSlot 1 has Apple\n") + kInventoryDone,
                         worldAndCopy(inventory(200, 1), wide)});
  }
  return dialogues;
}

std::vector<Dialogue> inventoryRefusalDialogues() {
  const Bytes world = makeSampleWorld({});
  const std::string start = upToEditor(world) + kDefaultListing + kSlotQuestion;
  const std::string afterSlot = start + kNameQuestion;
  const std::string afterName = afterSlot + kCountQuestion;
  return {
      {"SlotAbove36IsRefused", world, "x n 37 x", start + kSlotRefusal, worldOnly(world)},
      {"Slot108ShowsItWorkedThenIsRefused", world, "x n 108 x x",
       start + "it worked!" + kContinue + kSlotRefusal, worldOnly(world)},
      {"SlotBelowMinus8IsRefused", world, "x n -9 x", start + kLowSlotRefusal, worldOnly(world)},
      {"HugeSlotIsRefused", world, "x n 4294967296 x", start + kSlotRefusal, worldOnly(world)},
      {"UnknownNameIsRefused", world, "x n 3 stone x", afterSlot + kNoMatch, worldOnly(world)},
      {"NoDataIsNoName", world, "x n 3 NO DATA x", afterSlot + kNoMatch, worldOnly(world)},
      {"CountAbove255IsRefused", world, "x n 3 Stone 256 x", afterName + kCountRefusal,
       worldOnly(world)},
      {"NegativeCountIsRefused", world, "x n 3 Stone -1 x", afterName + kNegativeCount,
       worldOnly(world)},
      {"RefusalInALaterCycleDiscardsEveryEdit", world, "x n 0 Apple 5 no 3 Stone 300 x",
       upToEditor(world) + cycle(kDefaultListing) + kDefaultListing + kSlotQuestion +
           kNameQuestion + kCountQuestion + kCountRefusal,
       worldOnly(world)},
      {"TextForASlotEndsTheRun", world, "x n three", start + kNotANumber,
       worldAndCopy(world, world)},
      {"TextForACountEndsTheRun", world, "x n 3 Stone many", afterName + kNotANumber,
       worldAndCopy(world, world)},
      {"NoDoneAnswerEndsTheRun", world, "x n 3 Stone 5",
       upToEditor(world) + cycle(kDefaultListing) + kInputEnded, worldAndCopy(world, world)},
  };
}

// Worlds that end inside an id make that pass's output longer than the world, so a file-size
// limit of the world's size stops exactly that pass. The count pass only writes over whole
// values, so no world makes it outgrow the world (a folder at its file's name stops it:
// WorkingFileNameDialogues).
std::vector<Dialogue> inventoryFailedPassDialogues() {
  const std::string kCutId = "Slot 0 has an unknown item (the file ends here)\n";
  struct Case {
    std::string name;
    TagBuilder tags;  // the world ends right after them
    std::string input;
    std::string listing;
    std::string failedFile;
  };
  const std::vector<Case> cases = {
      {"BlockPassFails", TagBuilder().byteTag("Slot", 9).head(TagBuilder::kShort, "id"),
       "x n 0 Stone 0 yes x", kCutId, "level.dat.USETHISONEMAN"},
      {"ItemPassFails", TagBuilder().byteTag("Slot", 9).head(TagBuilder::kShort, "id"),
       "x n 0 Apple 0 yes x", kCutId, "level.dat.backup"},
  };
  std::vector<Dialogue> dialogues;
  for (const Case& c : cases) {
    const Bytes world = cutWorldFileOf(c.tags);
    SummaryLines lines = nothingFound(world.size());
    dialogues.push_back({c.name,
                         world,
                         c.input,
                         upToMenu(lines) + cycle(c.listing) + "Could not write " + c.failedFile +
                             ": " + fileSizeLimitReason() + " \n" + kNothingChanged,
                         worldAndCopy(world, world),
                         {.fileSizeLimit = world.size()}});
  }
  return dialogues;
}
