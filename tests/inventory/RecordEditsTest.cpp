/*
 * Checks that choices typed for inventory slots change a player record as meant. The edit tests
 * build a record from options, collect choices in RecordEdits and apply them with editRecord. A
 * successful edit is compared with a record built from the options expected afterwards, as whole
 * byte strings, which also shows that slots and tags not chosen stay as they were. Records come in
 * two namings, by text identifier and by numeric id, and a choice has to be written in the naming
 * the record already uses.
 */
#include "inventory/RecordEdits.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "SamplePlayerRecord.h"
#include "inventory/NameTable.h"

namespace {

// The refusal an edit gave; none when it was made.
std::optional<SlotRefusal> refusalOf(const SlotEdit& edit) {
  // The failure is read only from an edit that has one.
  return edit.ok() ? std::nullopt : std::optional(edit.failure());
}

PlayerRecord recordOf(const PlayerRecordOptions& options) {
  tagtree::Parsed parsed = tagtree::parse(playerRecordOf(options));
  if (!parsed.ok()) {
    // The ASSERT_ macros return without a value, so they can't be used in a function that returns
    // a record. The failure is noted instead, and an empty tree lets the caller go on.
    ADD_FAILURE() << describe(parsed.failure());
    return PlayerRecord(tagtree::Tree{});
  }
  return PlayerRecord(std::move(parsed.value()));
}

// 36 slots of names: a block with its "Block", a worn item with its "tag", one with both, an
// apple in the last slot, the rest empty.
PlayerRecordOptions named() {
  PlayerRecordOptions options{.inventory = emptyInventory(36)};
  options.inventory[0] = {.slot = 0, .count = 64, .name = "stone", .block = true};
  options.inventory[1] = {.slot = 1, .count = 1, .damage = 40, .name = "iron_sword", .tag = true};
  options.inventory[2] = {.slot = 2, .count = 12, .name = "oak_stairs", .block = true, .tag = true};
  options.inventory[35] = {.slot = 35, .count = 7, .name = "apple"};
  return options;
}

// 54 slots of numeric ids: Stone, a worn DiamondSword, orange Wool and Steak in the last one.
PlayerRecordOptions numeric() {
  PlayerRecordOptions options{
      .naming = ItemNaming::kNumericId, .inventory = emptyInventory(54), .newerAttributes = false};
  options.inventory[0] = {.slot = 0, .count = 64, .id = 1};
  options.inventory[1] = {.slot = 1, .count = 1, .damage = 12, .id = 276};
  options.inventory[5] = {.slot = 5, .count = 16, .damage = 1, .id = 35};
  options.inventory[53] = {.slot = 53, .count = 3, .id = 364};
  return options;
}

PlayerRecordOptions with(PlayerRecordOptions options, std::initializer_list<RecordItem> items) {
  for (const RecordItem& item : items) {
    // The item replaces the slot's whole entry, so fields left out, such as block, tag or damage,
    // fall back to RecordItem's defaults and don't keep their old values. Indexing by slot needs a
    // list with an entry for each slot in order, so this must not be applied to the result of
    // withoutSlot.
    options.inventory[item.slot] = item;
  }
  return options;
}

// Slot, typed name and count of each cycle, in the order typed.
struct Typed {
  std::uint8_t slot;
  std::string name;
  // 0 leaves the count the slot already has.
  int count;
};

RecordEdits editsOf(const NameTable& names, const std::vector<Typed>& typed) {
  RecordEdits edits;
  for (const Typed& cycle : typed) {
    const std::optional<int> id = names.lookupName(cycle.name);
    EXPECT_TRUE(id) << cycle.name;
    // An unknown name fails the test but still chooses id 0, NOTHING, so that the remaining
    // choices are collected too.
    edits.choose(cycle.slot, id.value_or(0), cycle.count);
  }
  return edits;
}

TEST(RecordEditsTest, EachChoiceChangesOnlyItsSlotsFieldsAsMeant) {
  const NameTable names;
  PlayerRecordOptions ownNamespace = named();
  ownNamespace.nameSpace = "mine";
  struct Case {
    std::string name;
    PlayerRecordOptions from;
    std::vector<Typed> typed;
    PlayerRecordOptions to;
  };
  // A count of 0 keeps the slot's own: Stone with 0 in slot 5 stays at 16. When a slot is chosen
  // twice, the first choice leaves no trace: Bed with 0 after Apple with 5 doesn't end up with 5.
  // CyanFlower can be written into a record of ids as 38, although it has no identifier.
  const std::vector<Case> cases = {
      {"a new block for one with Block and tag",
       named(),
       {{2, "Stone", 5}},
       with(named(), {{.slot = 2, .count = 5, .name = "stone"}})},
      {"a new item for a worn one, count left",
       named(),
       {{1, "IronShovel", 0}},
       with(named(), {{.slot = 1, .count = 1, .name = "iron_shovel"}})},
      {"the same item keeps its Block",
       named(),
       {{0, "Stone", 10}},
       with(named(), {{.slot = 0, .count = 10, .name = "stone", .block = true}})},
      {"an empty slot",
       named(),
       {{20, "Torch", 9}},
       with(named(), {{.slot = 20, .count = 9, .name = "torch"}})},
      {"a name of a block and an item gives the block's identifier",
       named(),
       {{4, "Seeds", 3}},
       with(named(), {{.slot = 4, .count = 3, .name = "wheat_seeds"}})},
      {"NOTHING empties the slot whatever the count",
       named(),
       {{35, "NOTHING", 5}},
       with(named(), {{.slot = 35}})},
      {"NOTHING in an empty slot", named(), {{30, "NOTHING", 5}}, named()},
      {"the record's own namespace",
       ownNamespace,
       {{1, "Bread", 2}},
       with(ownNamespace, {{.slot = 1, .count = 2, .name = "bread"}})},
      {"a later choice for a slot wins",
       named(),
       {{20, "Apple", 5}, {20, "Bed", 0}},
       with(named(), {{.slot = 20, .name = "bed"}})},
      {"several slots at once",
       named(),
       {{35, "Bread", 0}, {0, "Glass", 1}, {20, "Cake", 1}},
       with(named(), {{.slot = 0, .count = 1, .name = "glass"},
                      {.slot = 20, .count = 1, .name = "cake"},
                      {.slot = 35, .count = 7, .name = "bread"}})},
      {"a new id for a worn one",
       numeric(),
       {{1, "IronShovel", 3}},
       with(numeric(), {{.slot = 1, .count = 3, .id = 256}})},
      {"a new block for a coloured one",
       numeric(),
       {{5, "Stone", 0}},
       with(numeric(), {{.slot = 5, .count = 16, .id = 1}})},
      {"an empty slot of 54",
       numeric(),
       {{40, "Apple", 255}},
       with(numeric(), {{.slot = 40, .count = 255, .id = 260}})},
      {"NOTHING in a record of ids",
       numeric(),
       {{53, "NOTHING", 9}},
       with(numeric(), {{.slot = 53}})},
      {"a gone block keeps its id in a record of ids",
       numeric(),
       {{2, "CyanFlower", 1}},
       with(numeric(), {{.slot = 2, .count = 1, .id = 38}})},
  };
  for (const Case& c : cases) {
    PlayerRecord record = recordOf(c.from);
    EXPECT_TRUE(editRecord(record, names, editsOf(names, c.typed)).ok()) << c.name;
    EXPECT_EQ(record.bytes(), playerRecordOf(c.to)) << c.name;
  }
}

// The game leaves empty slots out of the list: the chosen one gets an entry laid out as its
// neighbour's, in slot order.
PlayerRecordOptions withoutSlot(PlayerRecordOptions options, std::size_t slot) {
  // Erasing by position takes out the right slot because the full list holds slot n at index n.
  options.inventory.erase(options.inventory.begin() + static_cast<std::ptrdiff_t>(slot));
  return options;
}

TEST(RecordEditsTest, ASlotWithoutAnEntryGetsACompleteOne) {
  const NameTable names;
  struct Case {
    std::string name;
    PlayerRecordOptions from;
    Typed typed;
    PlayerRecordOptions to;
  };
  // The edit is expected to give the same bytes as a record that had the entry all along.
  const std::vector<Case> cases = {
      {"names",
       withoutSlot(named(), 3),
       {3, "Apple", 4},
       with(named(), {{.slot = 3, .count = 4, .name = "apple"}})},
      // A new entry starts with one, which a count of 0 leaves.
      {"numeric ids",
       withoutSlot(numeric(), 30),
       {30, "Apple", 0},
       with(numeric(), {{.slot = 30, .count = 1, .id = 260}})},
  };
  for (const Case& c : cases) {
    PlayerRecord record = recordOf(c.from);
    EXPECT_TRUE(editRecord(record, names, editsOf(names, {c.typed})).ok()) << c.name;
    EXPECT_EQ(record.bytes(), playerRecordOf(c.to)) << c.name;
  }
}

TEST(RecordEditsTest, AnEditThatCannotBeMadeLeavesTheWholeRecord) {
  const NameTable names;
  tagtree::Tree noInventory = recordOf(named()).tree();
  // The list itself is removed, so there is nothing a new entry could be added to.
  noInventory.root.remove("Inventory");
  struct Case {
    std::string name;
    tagtree::Tree tree;
    std::vector<Typed> typed;
    SlotRefusal refusal;
  };
  // Glass in slot 0 could be written by itself, but the refusal for slot 1 must keep it out of the
  // record as well: the choices are made together or not at all.
  const std::vector<Case> cases = {
      {"a gone block among names, after one that could be made",
       recordOf(named()).tree(),
       {{0, "Glass", 1}, {1, "CyanFlower", 1}},
       SlotRefusal::kBadIdentifier},
      {"no inventory", noInventory, {{0, "Glass", 1}}, SlotRefusal::kNoInventory},
  };
  for (const Case& c : cases) {
    PlayerRecord record(c.tree);
    EXPECT_EQ(refusalOf(editRecord(record, names, editsOf(names, c.typed))), c.refusal) << c.name;
    EXPECT_EQ(record.tree(), c.tree) << c.name;
  }
}

TEST(RecordEditsTest, TheSlotsAndTheNamingTakenAreTheRecords) {
  tagtree::Tree noEntries = recordOf(named()).tree();
  for (std::string_view list : {"Inventory", "Armor", "Offhand", "EnderChestInventory"}) {
    noEntries.root.remove(list);
  }
  EXPECT_EQ(lastSlotOf(recordOf(named())), 35);
  EXPECT_EQ(lastSlotOf(recordOf(numeric())), 53);
  // Without the lists there is no entry to read the slots or the naming from, and the answers are
  // those of a record with 36 named slots: last slot 35, and identifiers taken.
  EXPECT_EQ(lastSlotOf(PlayerRecord(noEntries)), 35);
  EXPECT_TRUE(takesIdentifiers(recordOf(named())));
  EXPECT_FALSE(takesIdentifiers(recordOf(numeric())));
  EXPECT_TRUE(takesIdentifiers(PlayerRecord(noEntries)));
}

}  // namespace
