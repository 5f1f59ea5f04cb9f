#include "inventory/SlotListing.h"

#include "console/Console.h"
#include "inventory/NameTable.h"
#include "inventory/PendingEdits.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagSearch.h"

namespace {

// Slot bytes up to this one are not inventory slots the user can pick from.
constexpr int kLastHiddenSlotByte = 8;

bool skipPast(ByteStream& world, TagMatcher& matcher) {
  matcher.reset();
  return readPastTag(world, matcher);
}

}  // namespace

void listSlots(Console& console, const NameTable& names) {
  OrFailure<ByteStream> opened = ByteStream::openForReading(files::kWorld);
  if (!opened.ok()) {
    console.print(describe(opened.failure()));
    return;
  }
  ByteStream& world = opened.value();
  TagMatcher slotMatcher(tags::kSlot);
  TagMatcher idMatcher(tags::kId);
  while (skipPast(world, slotMatcher)) {
    int slotByte = world.readByte();
    if (slotByte == ByteStream::kEndOfFile || slotByte <= kLastHiddenSlotByte) {
      continue;
    }
    if (!skipPast(world, idMatcher)) {
      break;
    }
    int low = world.readByte();
    int high = world.readByte();
    if (!world.outcome().isOk()) {
      break;  // the read failed inside the id: what there is of it is no entry
    }
    console.print("Slot ");
    console.printNumber(slotByte - kSlotNumberOffset);
    console.print(" has ");
    if (high == ByteStream::kEndOfFile) {
      // The file ends inside the id: there is nothing to look up.
      console.print("an unknown item (the file ends here)");
    } else {
      console.print(names.displayName(low, high));
    }
    console.print("\n");
  }
  // A read that failed ends the listing where it failed; nothing after it was read.
  if (FileOutcome read = world.outcome(); !read.isOk()) {
    console.print(describe(read));
  }
}
