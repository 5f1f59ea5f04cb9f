/*
 * Checks reading and editing a player record by comparing it with records built from options.
 * Options become bytes through playerRecordOf, the bytes are parsed into a tree and the tree
 * becomes a PlayerRecord. An edit is judged by building the options expected after it and
 * comparing bytes, so a stray change elsewhere in the record shows too. Edits are held as
 * functions in tables, so one loop can apply different kinds of edit to fresh records, and a
 * refused edit must leave the tree as it was. The tests share no state and need no order.
 */
#include "record/PlayerRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RecordFixtures.h"
#include "SamplePlayerRecord.h"

namespace {

// The refusal an edit gave; none when it was made.
std::optional<SlotRefusal> refusalOf(const SlotEdit& edit) {
  // The failure is read only once ok() has said there is one; the explicit std::optional gives
  // both branches a common type.
  return edit.ok() ? std::nullopt : std::optional(edit.failure());
}

using tagtree::Compound;
using tagtree::FloatBits;
using tagtree::List;
using tagtree::Tag;
using tagtree::Tree;

// A parse failure is recorded without ending the test, because gtest's fatal checks need a
// function that returns void. The caller then goes on with an empty tree, so later failures in the
// same test may just follow from this one.
Tree treeOf(const Bytes& bytes) {
  tagtree::Parsed parsed = tagtree::parse(bytes);
  if (!parsed.ok()) {
    ADD_FAILURE() << describe(parsed.failure());
    return {};
  }
  return parsed.value();
}

// Goes through bytes and the parser instead of building a tree directly, so the record under test
// has the layout the builder writes.
PlayerRecord recordOf(const PlayerRecordOptions& options) {
  return PlayerRecord(treeOf(playerRecordOf(options)));
}

// The inventory as the record should list it.
std::vector<RecordSlot> slotsOf(const PlayerRecordOptions& options) {
  std::vector<RecordSlot> slots;
  // Entries are listed in the order of the options, without sorting. Callers that compare this
  // with inventory() must therefore give their options in slot order.
  for (const RecordItem& item : options.inventory) {
    RecordSlot slot{item.slot, item.count, item.damage, std::nullopt, std::nullopt};
    // Exactly one of id and name is set, by the naming of the whole record; the other stays
    // nullopt.
    if (options.naming == ItemNaming::kNumericId) {
      slot.id = item.id;
    } else {
      // An empty slot of a named record has an empty name, not a missing one, and gets no
      // namespace: "stone" is expected as "zorv:stone", but "" stays "".
      slot.name = item.name.empty() ? "" : options.nameSpace + ":" + item.name;
    }
    slots.push_back(slot);
  }
  return slots;
}

// A record of names whose inventory holds these entries alone.
PlayerRecordOptions namedWith(std::vector<RecordItem> items) {
  PlayerRecordOptions options = namedRecord();
  options.inventory = std::move(items);
  return options;
}

// The 36 has no lasting effect: the slot count shapes just the inventory, which is replaced here.
// What stays is the numeric naming, the older attributes and game mode 0.
PlayerRecordOptions numericWith(std::vector<RecordItem> items) {
  PlayerRecordOptions options = numericRecord(36);
  options.inventory = std::move(items);
  return options;
}

// ---- Reading ----

TEST(PlayerRecordTest, ReadsTheHealthAndTheGameMode) {
  // The two changed records cover what the stock ones do not: a record with no health attribute at
  // all, and one of the older layout with values other than its defaults.
  PlayerRecordOptions noHealth = namedRecord();
  noHealth.health = std::nullopt;
  PlayerRecordOptions wounded = numericRecord(54);
  wounded.health = 7.5f;
  wounded.playerGameMode = 1;
  struct Case {
    std::string name;
    PlayerRecordOptions options;
    std::optional<float> health;
    std::optional<std::int32_t> mode;
  };
  const std::vector<Case> cases = {
      {"names", namedRecord(), 20.0f, 5},
      {"numeric ids", numericRecord(36), 20.0f, 0},
      {"older attributes", wounded, 7.5f, 1},
      {"no health attribute", noHealth, std::nullopt, 5},
  };
  // The floats are compared exactly, which works because 20 and 7.5 have exact binary forms and
  // are stored and read back without arithmetic.
  for (const Case& c : cases) {
    const PlayerRecord record = recordOf(c.options);
    EXPECT_EQ(record.health(), c.health) << c.name;
    EXPECT_EQ(record.playerGameMode(), c.mode) << c.name;
  }
}

// A record whose attributes have these names, each with a "Current" of its place in the list.
PlayerRecord recordWithAttributes(const std::vector<std::string>& names) {
  // The list starts with element type 10, compound, and an end count of 0, as an ordinary list
  // has.
  List attributes{10, {}, 0};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Making "Current" the index turns the health that is read into a sign of which attribute was
    // chosen: 2.0 means the third name matched.
    attributes.elements.push_back(
        Compound{{{"Current", FloatBits::of(static_cast<float>(i))}, {"Name", names[i]}}});
  }
  Tree tree;
  tree.root.fields = {{"Attributes", std::move(attributes)}};
  return PlayerRecord(std::move(tree));
}

// The part after the first colon must be exactly "health", with any namespace before it. So
// "other:health" and ":health" match, while a bare "health", "zorv:max_health" and "zorv:Health"
// do not. In the fourth case "a:b:health" is passed over as well, since its identifier would be
// "b:health", and the third attribute gives 2.0.
TEST(PlayerRecordTest, TheHealthAttributeIsTheOneWhoseIdentifierIsHealth) {
  struct Case {
    std::vector<std::string> names;
    std::optional<float> health;
  };
  const std::vector<Case> cases = {
      {{"zorv:speed", "zorv:health"}, 1.0f},
      {{"other:health"}, 0.0f},
      {{"health", "zorv:healthy", "zorv:max_health", "zorv:player.health", ":health2"},
       std::nullopt},
      {{"zorv:Health", "a:b:health", "zorv:health"}, 2.0f},
      {{":health", "zorv:health"}, 0.0f},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordWithAttributes(c.names).health(), c.health) << c.names.size();
  }
  // "Attributes" may be present with another type. An int there reads as no health instead of
  // failing.
  Tree noAttributes;
  noAttributes.root.fields = {{"Attributes", std::int32_t{3}}};
  EXPECT_EQ(PlayerRecord(noAttributes).health(), std::nullopt);
}

// The stock inventories are already in slot order, so the loop checks the contents of entries and
// the shuffled record below checks the sorting.
TEST(PlayerRecordTest, ListsTheInventoryInSlotOrder) {
  for (const PlayerRecordOptions& options : {numericRecord(36), numericRecord(54), namedRecord()}) {
    EXPECT_EQ(recordOf(options).inventory(), slotsOf(options)) << options.inventory.size();
  }
  // Slot 200 and count 255 do not fit a signed byte, so they show that both are read back as
  // unsigned, while damage -1 keeps its sign. The two entries for slot 3 check that duplicates are
  // both listed, in the order the record holds them.
  const PlayerRecordOptions shuffled =
      namedWith({{.slot = 200, .count = 255, .damage = -1, .name = "b"},
                 {.slot = 3, .count = 1, .name = "a"},
                 {.slot = 3, .count = 2, .name = "c"}});
  const std::vector<RecordSlot> sorted = {{3, 1, 0, std::nullopt, "zorv:a"},
                                          {3, 2, 0, std::nullopt, "zorv:c"},
                                          {200, 255, -1, std::nullopt, "zorv:b"}};
  EXPECT_EQ(recordOf(shuffled).inventory(), sorted);
}

// A record of numeric ids has no item names to take a namespace from, so "other" has to come from
// its attributes. An empty namespace counts as none, although the names then still have their
// colon.
TEST(PlayerRecordTest, TheNamespaceIsTheOneOfTheRecordsOwnNames) {
  PlayerRecordOptions other = numericRecord(36);
  other.nameSpace = "other";
  PlayerRecordOptions none = namedRecord();
  none.nameSpace = "";
  EXPECT_EQ(recordOf(namedRecord()).recordNamespace(), "zorv");
  EXPECT_EQ(recordOf(other).recordNamespace(), "other");
  EXPECT_EQ(recordOf(none).recordNamespace(), std::nullopt);

  // Without attributes, from the items' names.
  Tree items = treeOf(playerRecordOf(namedRecord()));
  // With the attributes gone, names such as "zorv:stone" are the source left to read from.
  items.root.remove("Attributes");
  EXPECT_EQ(PlayerRecord(items).recordNamespace(), "zorv");
}

// ---- Health and game mode ----

TEST(PlayerRecordTest, SetsTheHealthAndRaisesMaxWhereItIsBelow) {
  // Takes the options by value, so each table row gets its own changed copy and the stock record
  // stays as it is.
  const auto withHealth = [](PlayerRecordOptions options, float health, float max) {
    options.health = health;
    options.maxHealth = max;
    return options;
  };
  struct Case {
    std::string name;
    PlayerRecordOptions from;
    float health;
    PlayerRecordOptions to;
  };
  // Max moves only when the new health passes it. Setting 10 with Max 10 leaves Max alone, setting
  // 30.5 with Max 10 lifts both to 30.5, and setting 15 below a Max of 20 does not lower it.
  const std::vector<Case> cases = {
      {"lower", namedRecord(), 15.0f, withHealth(namedRecord(), 15.0f, 20.0f)},
      {"at Max", withHealth(namedRecord(), 6.0f, 10.0f), 10.0f,
       withHealth(namedRecord(), 10.0f, 10.0f)},
      {"above Max", withHealth(namedRecord(), 6.0f, 10.0f), 30.5f,
       withHealth(namedRecord(), 30.5f, 30.5f)},
      {"older attributes", numericRecord(54), 1.0f, withHealth(numericRecord(54), 1.0f, 20.0f)},
  };
  for (const Case& c : cases) {
    PlayerRecord record = recordOf(c.from);
    EXPECT_TRUE(record.setHealth(c.health)) << c.name;
    // The bytes cover the whole record, Max included; health() alone would not show whether Max
    // was raised or something else was touched.
    EXPECT_EQ(record.bytes(), playerRecordOf(c.to)) << c.name;
    EXPECT_EQ(record.health(), c.health) << c.name;
  }
}

// Setting the health never adds the missing attribute: the call returns false and the bytes stay
// the same.
TEST(PlayerRecordTest, WithoutAHealthAttributeTheHealthIsNotSet) {
  PlayerRecordOptions noHealth = namedRecord();
  noHealth.health = std::nullopt;
  PlayerRecord record = recordOf(noHealth);
  EXPECT_FALSE(record.setHealth(10.0f));
  EXPECT_EQ(record.bytes(), playerRecordOf(noHealth));
}

// The condition is on the mode the record has now, not on the new one: 1 to 5 is made, but 5 to 1
// is refused, so a change to 5 cannot be undone by the same call. Setting the mode it already has,
// 0 to 0, also returns false.
TEST(PlayerRecordTest, SetsTheGameModeOnlyWhereItIsSurvivalOrCreative) {
  struct Case {
    std::int32_t from;
    std::int32_t mode;
    bool changed;
  };
  const std::vector<Case> cases = {
      {0, 1, true},  {1, 0, true},  {1, 5, true},  {0, 0, false},
      {5, 1, false}, {5, 0, false}, {2, 1, false},
  };
  for (const Case& c : cases) {
    PlayerRecordOptions options = namedRecord();
    options.playerGameMode = c.from;
    PlayerRecord record = recordOf(options);
    EXPECT_EQ(record.setPlayerGameMode(c.mode), c.changed) << c.from << " to " << c.mode;
    // A refused change expects the old mode back in the bytes: for 5 to 1 the options keep 5.
    options.playerGameMode = c.changed ? c.mode : c.from;
    EXPECT_EQ(record.bytes(), playerRecordOf(options)) << c.from << " to " << c.mode;
  }
  // Without the field there is no current mode to allow a change, so none is made and no field is
  // added.
  Tree noMode = treeOf(playerRecordOf(namedRecord()));
  noMode.root.remove("PlayerGameMode");
  PlayerRecord record(noMode);
  EXPECT_EQ(record.playerGameMode(), std::nullopt);
  EXPECT_FALSE(record.setPlayerGameMode(1));
  EXPECT_EQ(record.tree(), noMode);
}

// ---- Inventory edits ----

using Edit = std::function<SlotEdit(PlayerRecord&)>;

// The values are captured by copy, because the returned function is stored in a table and runs
// after this call has ended.
Edit countOf(std::uint8_t slot, std::uint8_t count) {
  return [=](PlayerRecord& record) { return record.setSlotCount(slot, count); };
}

// The id is signed and 16 bits wide, so negative ids can be given.
Edit idOf(std::uint8_t slot, std::int16_t id) {
  return [=](PlayerRecord& record) { return record.setSlotItemId(slot, id); };
}

// The identifier is given without a namespace; the record puts its own before it, so "torch" is
// stored as "zorv:torch".
Edit nameOf(std::uint8_t slot, std::string identifier) {
  return [=](PlayerRecord& record) { return record.setSlotItemName(slot, identifier); };
}

// Each edit's record is the one the builder writes for the options after it.
struct EditCase {
  std::string name;
  PlayerRecordOptions from;
  Edit edit;
  PlayerRecordOptions to;
};

// Runs each edit on a freshly parsed record and checks it twice. The bytes catch a wrong field
// order or a leftover "Block" or "tag", which RecordSlot does not show; inventory() is asked of
// the edited record itself, so it must reflect the edit without a new parse.
void checkEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    PlayerRecord record = recordOf(c.from);
    EXPECT_TRUE(c.edit(record).ok()) << c.name;
    EXPECT_EQ(record.bytes(), playerRecordOf(c.to)) << c.name;
    EXPECT_EQ(record.inventory(), slotsOf(c.to)) << c.name;
  }
}

// The options with one entry of the inventory changed.
PlayerRecordOptions changed(PlayerRecordOptions options, std::size_t index, RecordItem item) {
  // The index is a place in the vector. It equals the slot number for the stock inventories, which
  // have an entry for each slot in order. The entry is replaced whole, so whatever the new item
  // leaves out falls back to its default.
  options.inventory[index] = std::move(item);
  return options;
}

// A count covers the whole unsigned byte, 0 to 255, and changes nothing else in the entry. Setting
// 0 keeps the item, here id 1, unlike emptySlot, which takes the item away too.
TEST(PlayerRecordTest, SetsTheCountOfASlot) {
  checkEdits({
      {"an item's", namedRecord(), countOf(35, 64),
       changed(namedRecord(), 35, {.slot = 35, .count = 64, .name = "apple"})},
      {"a full count", namedRecord(), countOf(2, 255),
       changed(namedRecord(), 2,
               {.slot = 2, .count = 255, .name = "stairs", .block = true, .tag = true})},
      {"an empty slot's", numericRecord(54), countOf(53, 1),
       changed(numericRecord(54), 53, {.slot = 53, .count = 1, .id = 364})},
      {"to nothing", numericRecord(36), countOf(0, 0),
       changed(numericRecord(36), 0, {.slot = 0, .count = 0, .id = 1})},
  });
}

// The count belongs to the slot and survives: 12 stairs become 12 planks, without "Block" and
// "tag". For the same reason an empty slot given a name keeps its count, and a separate
// setSlotCount has to raise it. Giving the item already there changes nothing, so the sword keeps
// its damage of 40 and its "tag", and id 35 in slot 5 keeps its damage of 3.
TEST(PlayerRecordTest, ANewItemInASlotResetsItsDamageAndDropsTheOldItemsCompounds) {
  checkEdits({
      {"a name for one with Block and tag", namedRecord(), nameOf(2, "planks"),
       changed(namedRecord(), 2, {.slot = 2, .count = 12, .name = "planks"})},
      {"a name for a damaged one", namedRecord(), nameOf(1, "axe"),
       changed(namedRecord(), 1, {.slot = 1, .count = 1, .name = "axe"})},
      {"a name in an empty slot", namedRecord(), nameOf(20, "torch"),
       changed(namedRecord(), 20, {.slot = 20, .name = "torch"})},
      {"the same name", namedRecord(), nameOf(1, "sword"), namedRecord()},
      {"an id for a damaged one", numericRecord(36), idOf(1, 277),
       changed(numericRecord(36), 1, {.slot = 1, .count = 1, .id = 277})},
      {"an id in an empty slot of 54", numericRecord(54), idOf(40, -3),
       changed(numericRecord(54), 40, {.slot = 40, .id = -3})},
      {"the same id", numericRecord(36), idOf(5, 35), numericRecord(36)},
  });
}

// A slot with no entry at all gets a new one with count 1 and damage 0, where an existing empty
// entry would keep its count. It is inserted by slot number: with entries 0, 5 and 9, slot 3 goes
// between 0 and 5 and slot 30 at the end.
TEST(PlayerRecordTest, ASlotWithoutAnEntryGetsOneLaidOutAsItsNeighbour) {
  // The neighbours have damage, "Block" and "tag" so that a copy that took over more than the
  // layout would show in the bytes.
  const RecordItem stone{.slot = 0, .count = 64, .name = "stone", .block = true, .tag = true};
  const RecordItem sword{.slot = 5, .count = 1, .damage = 40, .name = "sword", .tag = true};
  const RecordItem apple{.slot = 9, .count = 7, .name = "apple"};
  const RecordItem dirt{.slot = 1, .count = 9, .damage = 2, .id = 3};
  const RecordItem sand{.slot = 7, .count = 2, .id = 12};
  checkEdits({
      {"between two", namedWith({stone, sword, apple}), nameOf(3, "torch"),
       namedWith({stone, {.slot = 3, .count = 1, .name = "torch"}, sword, apple})},
      {"after the last", namedWith({stone, sword, apple}), nameOf(30, "torch"),
       namedWith({stone, sword, apple, {.slot = 30, .count = 1, .name = "torch"}})},
      {"before the first", namedWith({sword, apple}), nameOf(2, "torch"),
       namedWith({{.slot = 2, .count = 1, .name = "torch"}, sword, apple})},
      {"numeric ids", numericWith({dirt, sand}), idOf(4, 50),
       numericWith({dirt, {.slot = 4, .count = 1, .id = 50}, sand})},
  });
}

Edit emptied(std::uint8_t slot) {
  return [=](PlayerRecord& record) { return record.emptySlot(slot); };
}

// The entry stays in the list with its slot number and loses its item, count, damage and
// compounds. Emptying an empty slot, or one that has no entry, succeeds and changes nothing; in
// the latter case no empty entry is added.
TEST(PlayerRecordTest, EmptiesASlotAsTheGameWritesAnEmptySlot) {
  const RecordItem stone{.slot = 0, .count = 64, .name = "stone", .block = true};
  checkEdits({
      {"one with Block and tag", namedRecord(), emptied(2), changed(namedRecord(), 2, {.slot = 2})},
      {"a damaged one", namedRecord(), emptied(1), changed(namedRecord(), 1, {.slot = 1})},
      {"a damaged numeric one", numericRecord(54), emptied(1),
       changed(numericRecord(54), 1, {.slot = 1})},
      {"an empty one", namedRecord(), emptied(20), namedRecord()},
      {"a slot without an entry", namedWith({stone}), emptied(3), namedWith({stone})},
  });
}

// An empty inventory still gives an answer, because the entries of the other item lists count too.
// The answer is nullopt just when none of them has an entry to judge by.
TEST(PlayerRecordTest, TellsHowTheEntriesNameTheirItems) {
  using Naming = PlayerRecord::ItemNaming;
  Tree noEntries = treeOf(playerRecordOf(namedRecord()));
  // All four lists have to go: any one left with entries would still tell the naming.
  for (std::string_view list : {"Inventory", "Armor", "Offhand", "EnderChestInventory"}) {
    noEntries.root.remove(list);
  }
  struct Case {
    std::string name;
    Tree tree;
    std::optional<Naming> naming;
  };
  const std::vector<Case> cases = {
      {"names", treeOf(playerRecordOf(namedRecord())), Naming::kNames},
      {"numeric ids", treeOf(playerRecordOf(numericRecord(54))), Naming::kNumericIds},
      {"an empty inventory of names", treeOf(playerRecordOf(namedWith({}))), Naming::kNames},
      {"an empty inventory of ids", treeOf(playerRecordOf(numericWith({}))), Naming::kNumericIds},
      {"no entries at all", noEntries, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerRecord(c.tree).itemNaming(), c.naming) << c.name;
  }
}

// A record of names whose inventory is this list, empty.
Tree withInventory(List inventory) {
  // Starts from a record that has an "Inventory" field, since the result of find is dereferenced
  // without a check. The other item lists keep their named entries.
  Tree tree = treeOf(playerRecordOf(namedWith({})));
  *tree.root.find("Inventory") = Tag(std::move(inventory));
  return tree;
}

// With no neighbour to copy a layout from, the new entry gets a fixed one, its fields in the order
// given here. The kind follows the edit: an id is accepted although the record's other lists hold
// names, because the inventory itself has no entry that says otherwise.
TEST(PlayerRecordTest, AnEmptyInventoryGetsAnEntryOfCountDamageItemAndSlot) {
  const Compound torch{{{"Count", std::int8_t{1}},
                        {"Damage", std::int16_t{0}},
                        {"Name", std::string("zorv:torch")},
                        {"Slot", std::int8_t{7}}}};
  const Compound fifty{{{"Count", std::int8_t{1}},
                        {"Damage", std::int16_t{0}},
                        {"id", std::int16_t{50}},
                        {"Slot", std::int8_t{7}}}};
  struct Case {
    std::string name;
    List inventory;
    Edit edit;
    Compound entry;
  };
  // An empty list may have any element type, and it becomes a list of compounds with the first
  // entry. The end count of 3 must go back to 0 with it, as it has a meaning just for lists of end
  // tags.
  const std::vector<Case> cases = {
      {"a list of compounds", List{10, {}, 0}, nameOf(7, "torch"), torch},
      {"a list of end tags", List{0, {}, 3}, nameOf(7, "torch"), torch},
      {"a list of ints", List{3, {}, 0}, idOf(7, 50), fifty},
  };
  for (const Case& c : cases) {
    PlayerRecord record(withInventory(c.inventory));
    EXPECT_TRUE(c.edit(record).ok()) << c.name;
    EXPECT_EQ(record.tree(), withInventory(List{10, {c.entry}, 0})) << c.name;
  }
}

// Setting a name or an id can create an entry, so kNoEntry comes from the count alone. The long
// name shows the limit of a 16-bit string length: "zorv:" has 5 bytes, and 5 + 65531 = 65536 is
// one more than the 65535 that fit, so the namespace has to be counted in.
TEST(PlayerRecordTest, RefusesEditsItCannotMakeAndLeavesTheRecord) {
  PlayerRecordOptions noNamespace = namedRecord();
  noNamespace.nameSpace = "";
  Tree noInventory = treeOf(playerRecordOf(namedRecord()));
  noInventory.root.remove("Inventory");
  struct Case {
    std::string name;
    Tree tree;
    Edit edit;
    SlotRefusal refusal;
  };
  const std::vector<Case> cases = {
      {"an id among names", treeOf(playerRecordOf(namedRecord())), idOf(3, 1),
       SlotRefusal::kOtherKind},
      {"a name among ids", treeOf(playerRecordOf(numericRecord(36))), nameOf(3, "stone"),
       SlotRefusal::kOtherKind},
      {"an id for a new entry among names", treeOf(playerRecordOf(namedWith({{.slot = 1}}))),
       idOf(3, 1), SlotRefusal::kOtherKind},
      {"an empty identifier", treeOf(playerRecordOf(namedRecord())), nameOf(3, ""),
       SlotRefusal::kBadIdentifier},
      {"a namespace of its own", treeOf(playerRecordOf(namedRecord())), nameOf(3, "zorv:stone"),
       SlotRefusal::kBadIdentifier},
      {"a name too long to store", treeOf(playerRecordOf(namedRecord())),
       nameOf(3, std::string(65531, 'x')), SlotRefusal::kBadIdentifier},
      {"no namespace", treeOf(playerRecordOf(noNamespace)), nameOf(3, "stone"),
       SlotRefusal::kNoNamespace},
      {"a count without an entry", treeOf(playerRecordOf(namedWith({{.slot = 1}}))), countOf(3, 1),
       SlotRefusal::kNoEntry},
      {"a count without an inventory", noInventory, countOf(3, 1), SlotRefusal::kNoInventory},
      {"an id without an inventory", noInventory, idOf(3, 1), SlotRefusal::kNoInventory},
      {"emptying without an inventory", noInventory, emptied(3), SlotRefusal::kNoInventory},
      {"an inventory of ints", withInventory(List{3, {std::int32_t{1}}, 0}), nameOf(3, "stone"),
       SlotRefusal::kNoInventory},
  };
  for (const Case& c : cases) {
    // The row keeps its own tree unedited, to compare with after the refusal; a half-made edit
    // would show there.
    PlayerRecord record(c.tree);
    EXPECT_EQ(refusalOf(c.edit(record)), c.refusal) << c.name;
    EXPECT_EQ(record.tree(), c.tree) << c.name;
  }
}

}  // namespace
