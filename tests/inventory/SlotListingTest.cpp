#include "inventory/SlotListing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "console/Console.h"
#include "inventory/NameTable.h"

namespace {

using namespace std::string_literals;

std::string listingOf(const std::string& world) {
  ScratchFolder folder;
  InsideFolder inside(folder);
  folder.write("level.dat", toBytes(world));
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  const NameTable names;
  listSlots(console, names);
  return out.str();
}

TEST(SlotListingTest, ListsEachSlotAboveEightWithTheNameOfItsId) {
  struct Case {
    std::string name;
    std::string world;
    std::string listing;
  };
  const std::vector<Case> cases = {
      {"item", "Slot\x0a...id\x04\x01"s, "Slot 1 has Apple\n"},
      {"block", "Slot\x09id\x01\x00"s, "Slot 0 has Stone\n"},
      {"hidden slot bytes", "Slot\x08id\x01\x00Slot\x00id\x01\x00"s, ""},
      {"high byte other than 1 gives the block half", "Slot\x0bid\x58\x02"s,
       "Slot 2 has NO DATA\n"},
      {"empty item entry", "Slot\x0bid\x69\x01"s, "Slot 2 has \n"},
      {"slot byte far past the inventory", "Slot\x64id\x01\x00"s, "Slot 91 has Stone\n"},
      {"inner slot tag is not listed", "Slot\x0a.Slot\x0b.id\x03\x00Slot\x0cid\x02\x00"s,
       "Slot 1 has Dirt\nSlot 3 has Grass\n"},
      {"no id after the slot", "Slot\x0a..."s, ""},
      {"slot tag at the end", "Slot"s, ""},
      {"id cut short", "Slot\x0aid\x04"s, "Slot 1 has an unknown item (the file ends here)\n"},
      {"restart rule", "SSlot\x0aid\x01\x00Slot\x0aiid\x01\x00id\x02\x00"s, "Slot 1 has Grass\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listingOf(c.world), c.listing) << c.name;
  }
}

TEST(SlotListingTest, AMissingWorldIsReportedNotListed) {
  ScratchFolder folder;
  InsideFolder inside(folder);
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  listSlots(console, NameTable());
  EXPECT_EQ(out.str(), "Could not open level.dat: No such file or directory \n");
}

}  // namespace
