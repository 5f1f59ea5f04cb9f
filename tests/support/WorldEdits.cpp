/*
 * Changes the first inventory entry with the given slot byte in its own copy of the options, so
 * the caller's stay as they were.
 */
#include "WorldEdits.h"

#include <stdexcept>
#include <string>

SampleWorldOptions withEntry(SampleWorldOptions options, int slotByte, int id, int count) {
  for (InventoryEntry& entry : options.inventory) {
    if (entry.slot == slotByte) {
      entry.id = id;
      entry.count = count;
      entry.damage = 0;
      return options;
    }
  }
  throw std::logic_error("the sample inventory has no slot byte " + std::to_string(slotByte));
}
