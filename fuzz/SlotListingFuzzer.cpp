// Fuzzes the slot listing: the input is the whole level.dat. Every line must name a slot of a
// whole "Slot" tag of the input and what it holds: an entry of the name table, "NO DATA", or the
// note that the file ends inside the id; there can be no more lines than whole "Slot" tags, and
// the first whole "Slot" tag above 8 with a whole "id" tag after it is listed as it should be.
// An id looked up outside the name table is caught by AddressSanitizer.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/SlotListing.h"
#include "worldfile/ByteStream.h"

using namespace fuzzsupport;

namespace {

constexpr std::int64_t kFirstListedSlot = 9;  // slot values up to 8 are not listed; 9 is slot 0
constexpr std::string_view kFileEnds = "an unknown item (the file ends here)";
const Types kIdTypes = {2, 3, 4};

struct Line {
  std::string slotNumber;
  std::string holds;
};

std::vector<Line> linesOf(const std::string& listing) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find('\n', start);
    check(end != std::string::npos, "listing does not end with a newline");
    const std::string line = listing.substr(start, end - start);
    check(line.rfind("Slot ", 0) == 0, "line does not start with \"Slot \": " + line);
    const std::size_t has = line.find(" has ", 5);
    check(has != std::string::npos, "no \" has \": " + line);
    lines.push_back({line.substr(5, has - 5), line.substr(has + 5)});
    start = end + 1;
  }
  return lines;
}

// What the listing shows for an id: the name table's name for its low and high byte, or
// "NO DATA" for a value no two bytes hold.
std::string shownFor(const NameTable& names, std::int64_t id) {
  if (id < 0 || id > 0xFFFF) {
    return "NO DATA";
  }
  return std::string(names.displayName(static_cast<int>(id & 0xFF), static_cast<int>(id >> 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const NameTable names;
  static const std::set<std::string> tableNames = [] {
    std::set<std::string> all = {"NO DATA"};
    for (int id = 0; id < NameTable::kSize; ++id) {
      all.insert(std::string(names.nameOf(id)));
    }
    return all;
  }();
  const Bytes world(data, data + size);
  // The scan runs on the bytes in memory: no file, no call to the system.
  ByteStream stream = ByteStream::reading(world, "level.dat");
  const SlotScan scan = scanSlots(stream);
  check(scan.outcome.ok(), "bytes in memory that could not be read");

  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  printSlots(console, names, scan.slots);
  const std::vector<Line> lines = linesOf(out.str());

  const std::vector<WholeTag> slots = wholeTags(world, "Slot", kIntegerTypes);
  std::set<std::string> slotNumbers;
  for (const WholeTag& slot : slots) {
    const std::optional<std::int64_t> value = valueOf(world, slot);
    if (value && *value >= kFirstListedSlot) {
      slotNumbers.insert(std::to_string(*value - kFirstListedSlot));
    }
  }
  check(lines.size() <= slots.size(), "more lines than whole \"Slot\" tags");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    check(slotNumbers.count(line.slotNumber) == 1,
          "slot " + line.slotNumber + " of no whole \"Slot\" tag above 8 in " + printable(world));
    if (line.holds == kFileEnds) {
      check(i + 1 == lines.size(), "a line after the file ended inside an id");
    } else {
      check(tableNames.count(line.holds) == 1, "\"" + line.holds + "\" is no name of the table");
    }
  }

  // The first whole "Slot" tag, and the first whole "id" tag after its value.
  if (slots.empty()) {
    return 0;
  }
  const std::optional<std::int64_t> slot = valueOf(world, slots.front());
  if (!slot || *slot < kFirstListedSlot) {
    return 0;
  }
  const std::size_t slotEnd = slots.front().valueStart + widthOf(slots.front().type);
  for (const WholeTag& id : wholeTags(world, "id", kIdTypes)) {
    if (id.nameStart < slotEnd) {
      continue;
    }
    check(!lines.empty(), "the first slot is not listed in " + printable(world));
    check(lines[0].slotNumber == std::to_string(*slot - kFirstListedSlot),
          "the first slot is listed as slot " + lines[0].slotNumber);
    const std::optional<std::int64_t> value = valueOf(world, id);
    const std::string expected = value ? shownFor(names, *value) : std::string(kFileEnds);
    check(lines[0].holds == expected,
          "the first slot holds \"" + lines[0].holds + "\", expected \"" + expected + "\"");
    break;
  }
  return 0;
}
