/*
 * Checks the slot listing by its printed text, for worlds in the old byte layout and for player
 * records. For a world, the bytes are written as level.dat in a scratch folder, the listing runs
 * from inside that folder, and what reached the console's output stream is compared. For a record,
 * options are turned into bytes, parsed and printed, with no file in between. Two tests also look
 * at the scan below the text, since it carries raw slots, ids and the reason of a failure.
 */
#include "inventory/SlotListing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "TagBuilder.h"
#include "console/Console.h"
#include "inventory/NameTable.h"
#include "record/PlayerRecord.h"
#include "worldfile/ByteStream.h"

namespace {

using T = TagBuilder;

// listSlots takes no path: it looks for level.dat in the current folder, so the world has to be
// written there before the call. Locals go in reverse order, so inside goes before the folder it
// was made from.
std::string listingOf(const Bytes& world) {
  ScratchFolder folder;
  InsideFolder inside(folder);
  folder.write("level.dat", world);
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  const NameTable names;
  listSlots(console, names);
  return out.str();
}

// An entry as the game writes it: count, slot, then id as a short.
T entry(T tags, std::int64_t slot, std::int64_t id) {
  // tags is this call's own copy and each call appends to it, so in nested calls the innermost
  // entry comes first in the bytes: entry(entry(T(), 8, 1), 0, 1) holds slot 8, then slot 0.
  tags.byteTag("Count", 1).byteTag("Slot", slot).shortTag("id", id);
  return tags;
}

// The listed number is the stored slot less 9, so stored slot 10 prints as 1, while 8 and below
// print nothing. An id of 260 is 0x104: high byte 1 and low byte 4, which gives Apple.
TEST(SlotListingTest, ListsEachSlotAboveEightWithTheNameOfItsWholeId) {
  struct Case {
    std::string name;
    Bytes world;
    std::string listing;
  };
  // The slot's value is read at the width of its tag. The int 0x00020209 is 131593, which prints
  // as 131584, and its bytes, lowest first, also serve as the head of the id that follows.
  const std::vector<Case> cases = {
      {"item", worldFileOf(entry(T(), 10, 260)), "Slot 1 has Apple\n"},
      {"block", worldFileOf(entry(T(), 9, 1)), "Slot 0 has Stone\n"},
      {"hidden slots", worldFileOf(entry(entry(T(), 8, 1), 0, 1)), ""},
      {"id as an int", worldFileOf(T().byteTag("Slot", 10).intTag("id", 260)),
       "Slot 1 has Apple\n"},
      {"id as a long", worldFileOf(T().byteTag("Slot", 10).longTag("id", 1)), "Slot 1 has Stone\n"},
      // Within 0 to 65535 the low byte names the entry and a high byte of 1 the item half.
      {"high byte other than 1 gives the block half", worldFileOf(entry(T(), 11, 0x258)),
       "Slot 2 has NO DATA\n"},
      {"empty item entry", worldFileOf(entry(T(), 11, 0x169)), "Slot 2 has \n"},
      {"ids outside 0 to 65535",
       worldFileOf(entry(T(), 9, -1)
                       .byteTag("Slot", 10)
                       .intTag("id", 65536 + 1)
                       .byteTag("Slot", 11)
                       .longTag("id", -65536 + 1)),
       "Slot 0 has NO DATA\nSlot 1 has NO DATA\nSlot 2 has NO DATA\n"},
      {"slot far past the inventory", worldFileOf(entry(T(), 100, 1)), "Slot 91 has Stone\n"},
      // The last bytes of the slot's value (09 02 02 00) are the type and length of the id.
      {"an id whose head is the slot's value",
       worldFileOf(T().intTag("Slot", 0x00020209).raw("id").raw({3, 0})), "Slot 131584 has Dirt\n"},
      {"slot as a short", worldFileOf(T().shortTag("Slot", 300).shortTag("id", 3)),
       "Slot 291 has Dirt\n"},
      {"negative slot", worldFileOf(T().shortTag("Slot", -1).shortTag("id", 3)), ""},
      {"inner slot tag is not listed",
       worldFileOf(T().byteTag("Slot", 10)
                       .byteTag("Slot", 11)
                       .shortTag("id", 3)
                       .raw(entry(T(), 12, 2).bytes())),
       "Slot 1 has Dirt\nSlot 3 has Grass\n"},
      {"names that are not whole",
       worldFileOf(T().stringTag("Sign", std::string("Slot\x0a id\x01\x00", 10))
                       .byteTag("Slots", 10)
                       .shortTag("id", 3)
                       .byteTag("Slot", 12)
                       .byteTag("id", 4)
                       .shortTag("Fluid", 4)
                       .shortTag("id", 2)),
       "Slot 3 has Grass\n"},
      {"no id after the slot", worldFileOf(T().byteTag("Slot", 10).raw("...")), ""},
      {"slot tag at the end", T().head(T::kByte, "Slot").bytes(), ""},
      {"id cut short", T().byteTag("Slot", 10).head(T::kShort, "id").raw({4}).bytes(),
       "Slot 1 has an unknown item (the file ends here)\n"},
      {"a world in today's layout", makeSampleWorld({.layout = WorldLayout::today}), ""},
  };
  for (const Case& c : cases) {
    // The case's name is added to a failure, and EXPECT_EQ lets the remaining cases run.
    EXPECT_EQ(listingOf(c.world), c.listing) << c.name;
  }
}

TEST(SlotListingTest, TheScanGivesTheSlotsAndTheirIdsInFileOrder) {
  // In file order the slots are 12, 8 and 9. The scan drops 8 and keeps the stored numbers,
  // without the 9 that the printed listing takes off.
  const Bytes world = worldFileOf(entry(entry(entry(T(), 12, 5), 8, 6), 9, 70000));
  ByteStream stream = ByteStream::reading(world, "level.dat");
  const SlotScan scan = scanSlots(stream);
  EXPECT_TRUE(scan.outcome.ok());
  // Stops the test on a wrong count, since the indexes below would otherwise run past the end.
  ASSERT_EQ(scan.slots.size(), 2u);
  EXPECT_EQ(scan.slots[0].slot, 12);
  EXPECT_EQ(scan.slots[0].id, 5);
  EXPECT_EQ(scan.slots[1].slot, 9);
  // A short cuts 70000 to its low 16 bits, as the game would read it.
  EXPECT_EQ(scan.slots[1].id, 70000 - 65536);
}

// No level.dat is written here, so both the printed form and the scan that opens the file itself
// must report the failure.
TEST(SlotListingTest, AMissingWorldIsReportedNotListed) {
  ScratchFolder folder;
  InsideFolder inside(folder);
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  listSlots(console, NameTable());
  EXPECT_EQ(out.str(), "Could not open level.dat: No such file or directory \n");
  const SlotScan scan = scanSlots();
  EXPECT_TRUE(scan.slots.empty());
  // Stops here if the outcome is ok, because the next line reads its failure.
  ASSERT_FALSE(scan.outcome.ok());
  EXPECT_EQ(scan.outcome.failure().problem, FileFailure::Problem::cannotOpen);
}

// ASSERT_TRUE returns without a value, so a function that returns a string has to use EXPECT_TRUE.
std::string recordListingOf(const PlayerRecordOptions& options) {
  tagtree::Parsed parsed = tagtree::parse(playerRecordOf(options));
  EXPECT_TRUE(parsed.ok());
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  printRecordSlots(console, NameTable(), PlayerRecord(std::move(parsed.value())));
  return out.str();
}

// A record's slot numbers are printed as they are, with nothing taken off.
TEST(SlotListingTest, ARecordsSlotsAreListedBySlotByteInSlotOrder) {
  // Out of order, as a record may hold them. The table's names are shown where it has the
  // identifier (the item's, where a block shares it), else the identifier itself.
  const PlayerRecordOptions named{
      .inventory = {
          {.slot = 7, .count = 1, .name = "air"},
          {.slot = 0, .count = 64, .name = "stone", .block = true},
          {.slot = 2, .count = 3, .name = "white_wool"},
          {.slot = 1, .count = 1, .damage = 9, .name = "iron_sword", .tag = true},
          {.slot = 3, .count = 5, .name = "wheat_seeds"},
          {.slot = 4, .count = 2, .name = "red_wool"},
          {.slot = 5, .count = 0, .name = "stone"},
          {.slot = 6, .count = 4, .name = ""},
          {.slot = 35, .count = 1, .name = "cake"},
      }};
  // A count of 0 and an empty name both print NO DATA, while air prints NOTHING. Slots 8 to 34
  // have no entry and give no line.
  EXPECT_EQ(recordListingOf(named),
            "Slot 0 has Stone\n"
            "Slot 1 has IronSword\n"
            "Slot 2 has Wool\n"
            "Slot 3 has Seeds\n"
            "Slot 4 has red_wool\n"
            "Slot 5 has NO DATA\n"
            "Slot 6 has NO DATA\n"
            "Slot 7 has NOTHING\n"
            "Slot 35 has Cake\n");

  // Entries are replaced at the index equal to their slot, so no slot occurs twice. The other
  // slots of the 54 stay empty, and each still gives a line.
  PlayerRecordOptions numeric{.naming = ItemNaming::kNumericId, .inventory = emptyInventory(54)};
  numeric.inventory[0] = {.slot = 0, .count = 64, .id = 1};
  numeric.inventory[1] = {.slot = 1, .count = 1, .damage = 12, .id = 276};
  numeric.inventory[2] = {.slot = 2, .count = 1, .id = 38};
  numeric.inventory[53] = {.slot = 53, .count = 3, .id = 364};
  std::string expected = "Slot 0 has Stone\nSlot 1 has DiamondSword\nSlot 2 has CyanFlower\n";
  // The 50 untouched slots, 3 to 52.
  for (int slot = 3; slot < 53; ++slot) {
    expected += "Slot " + std::to_string(slot) + " has NO DATA\n";
  }
  expected += "Slot 53 has Steak\n";
  EXPECT_EQ(recordListingOf(numeric), expected);
}

}  // namespace
