#include "inventory/PendingEdits.h"

#include <cassert>
#include <cstddef>

namespace {

// The editor only records slot bytes it has checked; anything else is a slip in the caller.
std::size_t entryFor(int slotByte) {
  assert(slotByte >= 0 && slotByte < kSlotTableSize);
  return static_cast<std::size_t>(slotByte);
}

}  // namespace

void PendingEdits::chooseBlock(int slotByte, int blockId) {
  blockChoice[entryFor(slotByte)] = blockId;
  itemChoice[entryFor(slotByte)].reset();
}

void PendingEdits::chooseItem(int slotByte, int itemId) {
  itemChoice[entryFor(slotByte)] = itemId;
  blockChoice[entryFor(slotByte)].reset();
}

void PendingEdits::chooseCount(int slotByte, int count) {
  countChoice[entryFor(slotByte)] = count;
}
