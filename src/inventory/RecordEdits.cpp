/*
 * Turns the choices collected per slot into edits on a copy of the record, which replaces the
 * record only once every one has succeeded. Each choice sets or empties the item first, then the
 * count.
 */
#include "inventory/RecordEdits.h"

#include <algorithm>
#include <vector>

#include "inventory/NameTable.h"

namespace {

// NOTHING, the name table's empty slot.
constexpr int kNothing = 0;

SlotEdit putItem(PlayerRecord& record, const NameTable& names, bool identifiers, std::uint8_t slot,
                 int id) {
  if (id == kNothing) {
    return record.emptySlot(slot);
  }
  if (!identifiers) {
    return record.setSlotItemId(slot, static_cast<std::int16_t>(id));
  }
  // An id without an identifier is a block or item the game no longer has: there is no name
  // to write for it.
  return record.setSlotItemName(slot, names.identifierOf(id));
}

SlotEdit applyChoice(PlayerRecord& record, const NameTable& names, bool identifiers,
                     std::uint8_t slot, const RecordChoice& choice) {
  if (SlotEdit put = putItem(record, names, identifiers, slot, choice.id); !put.ok()) {
    return put;
  }
  // With NOTHING and a count of 5, the 5 is dropped: the slot stays as emptySlot left it.
  if (choice.id == kNothing || choice.count == 0) {
    return {};
  }
  // The cast keeps only the low eight bits, so a count of 300 would become 44.
  return record.setSlotCount(slot, static_cast<std::uint8_t>(choice.count));
}

}  // namespace

// A single entry above slot 35 raises the limit to 53.
int lastSlotOf(const PlayerRecord& record) {
  const std::vector<RecordSlot> slots = record.inventory();
  const bool older = std::any_of(slots.begin(), slots.end(), [](const RecordSlot& entry) {
    return entry.slot > kLastRecordSlot;
  });
  return older ? kLastOlderRecordSlot : kLastRecordSlot;
}

bool takesIdentifiers(const PlayerRecord& record) {
  return record.itemNaming() != PlayerRecord::ItemNaming::kNumericIds;
}

SlotEdit editRecord(PlayerRecord& record, const NameTable& names, const RecordEdits& edits) {
  PlayerRecord edited = record;
  // Read once from the untouched record, so edits made in the loop can't switch the naming
  // halfway.
  const bool identifiers = takesIdentifiers(record);
  for (const auto& [slot, choice] : edits.choices) {
    if (SlotEdit result = applyChoice(edited, names, identifiers, slot, choice); !result.ok()) {
      return result;
    }
  }
  record = std::move(edited);
  return {};
}
