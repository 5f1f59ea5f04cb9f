// Fuzzes the slot listing: the input is the whole level.dat. Every line must be a slot line,
// there can be no more lines than "Slot" tags, and the text must match a byte-at-a-time model.
// An id looked up outside the name table is caught by AddressSanitizer.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/SlotListing.h"
#include "worldfile/EditFiles.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagNames.h"

using namespace fuzzsupport;

namespace {

constexpr int kFirstListedSlotByte = 9;  // slot bytes 0..8 are not listed; 9 is slot 0
constexpr int kLastSlotNumber = 255 - kFirstListedSlotByte;
constexpr std::string_view kFileEnds = "an unknown item (the file ends here)";

std::string modelListing(const Bytes& bytes, const NameTable& names) {
  std::string text;
  ModelReader world(bytes);
  while (world.skipPast(tags::kSlot)) {
    const int slot = world.read();
    if (slot == kEnd || slot < kFirstListedSlotByte) {
      continue;
    }
    if (!world.skipPast(tags::kId)) {
      break;
    }
    const int low = world.read();
    const int high = world.read();
    text += "Slot " + std::to_string(slot - kFirstListedSlotByte) + " has ";
    text += high == kEnd ? kFileEnds : names.displayName(low, high);
    text += "\n";
  }
  return text;
}

// "Slot <n> has <text>\n" with n a slot number and text a single line; returns the lines.
std::size_t checkLines(const std::string& listing) {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    check(end != std::string::npos, "listing does not end with a newline");
    const std::string line = listing.substr(start, end - start);
    check(line.rfind("Slot ", 0) == 0, "line does not start with \"Slot \": " + line);
    std::size_t digitsEnd = 5;
    while (digitsEnd < line.size() && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') {
      ++digitsEnd;
    }
    check(digitsEnd > 5 && digitsEnd - 5 <= 3, "no slot number: " + line);
    check(line[5] != '0' || digitsEnd == 6, "slot number with a leading zero: " + line);
    check(std::stoi(line.substr(5, digitsEnd - 5)) <= kLastSlotNumber, "slot number too big");
    check(line.compare(digitsEnd, 5, " has ") == 0, "no \" has \": " + line);
    ++lines;
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder({files::kWorld.c_str()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const NameTable names;
  const Bytes world(data, data + size);
  writeFile(files::kWorld.c_str(), world);

  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  listSlots(console, names);
  const std::string listing = out.str();

  const std::size_t lines = checkLines(listing);
  check(lines <= occurrences(world, tags::kSlot), "more lines than \"Slot\" tags");
  const std::string expected = modelListing(world, names);
  if (listing != expected) {
    fail("listing differs from the model\n  world    " + printable(world) + "\n  listing  " +
         listing + "\n  expected " + expected);
  }
  return 0;
}
