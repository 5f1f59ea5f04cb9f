#include "inventory/SlotListing.h"

#include "record/PlayerRecord.h"

#include "console/Console.h"
#include "console/Printable.h"
#include "inventory/NameTable.h"
#include "inventory/PendingEdits.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagSearch.h"

namespace {

// Slot values up to this one are not inventory slots the user can pick from.
constexpr std::int64_t kLastHiddenSlot = 8;
// Ids are shown by their low and high byte, as the name table takes them.
constexpr std::int64_t kLargestShownId = 0xFFFF;

std::string_view nameFor(const NameTable& names, std::int64_t id) {
  if (id < 0 || id > kLargestShownId) {
    return NameTable::kNoData;
  }
  const auto value = static_cast<int>(id);
  return names.displayName(value & 0xFF, value >> 8);
}

}  // namespace

SlotScan scanSlots() {
  FileResult<ByteStream> opened = ByteStream::openForReading(files::kWorld);
  if (!opened.ok()) {
    return {{}, opened.failure()};
  }
  return scanSlots(opened.value());
}

SlotScan scanSlots(ByteStream& world) {
  // One matcher for both tags, so that its look-behind sees every byte; it looks for one at a
  // time.
  constexpr std::size_t kSlotTag = 0;
  constexpr std::size_t kIdTag = 1;
  TagMatcher matcher({tags::kSlot, tags::kId});
  std::vector<ListedSlot> slots;
  std::int64_t slot = 0;  // while an id is looked for: the slot it belongs to
  matcher.searchOnly(kSlotTag);
  while (readPastTag(world, matcher)) {
    const std::optional<std::int64_t> value = readInteger(world, matcher);
    if (!world.outcome().ok()) {
      break;  // the read failed inside the value: what there is of it is no entry
    }
    if (matcher.field() == kIdTag) {
      slots.push_back({slot, value});
      matcher.searchOnly(kSlotTag);
    } else if (value && *value > kLastHiddenSlot) {
      slot = *value;
      matcher.searchOnly(kIdTag);
    }
  }
  // A read that failed ends the scan where it failed; nothing after it was read.
  return {slots, world.outcome()};
}

void printSlots(Console& console, const NameTable& names, const std::vector<ListedSlot>& slots) {
  for (const ListedSlot& slot : slots) {
    console.print("Slot ");
    console.printNumber(slot.slot - kSlotNumberOffset);
    console.print(" has ");
    if (slot.id) {
      console.print(nameFor(names, *slot.id));
    } else {
      // The file ends inside the id: there is nothing to look up.
      console.print("an unknown item (the file ends here)");
    }
    console.print("\n");
  }
}

void listSlots(Console& console, const NameTable& names) {
  const SlotScan scan = scanSlots();
  printSlots(console, names, scan.slots);
  if (!scan.outcome.ok()) {
    console.print(describe(scan.outcome));
  }
}

namespace {

// An item named by its identifier is shown by the name the table gives it, the name a player
// types for it, where the table has the identifier; else by the identifier itself.
std::string_view recordItemName(const NameTable& names, const RecordSlot& entry) {
  if (entry.count == 0) {
    return NameTable::kNoData;
  }
  if (entry.name) {
    const std::string_view name = *entry.name;
    const std::size_t colon = name.find(':');
    const std::string_view identifier =
        colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (identifier.empty()) {
      return NameTable::kNoData;
    }
    const std::optional<int> id = names.lookupIdentifier(identifier);
    return id ? names.nameOf(*id) : identifier;
  }
  return entry.id ? nameFor(names, *entry.id) : NameTable::kNoData;
}

}  // namespace

void printRecordSlots(Console& console, const NameTable& names, const PlayerRecord& player) {
  for (const RecordSlot& entry : player.inventory()) {
    console.print("Slot ");
    console.printNumber(entry.slot);
    console.print(" has ");
    // An identifier the table lacks is shown as the record holds it: the world's bytes.
    console.print(printable(recordItemName(names, entry)));
    console.print("\n");
  }
}
