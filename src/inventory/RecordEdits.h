#pragma once

#include <cstdint>
#include <map>

#include "record/PlayerRecord.h"

class NameTable;

// The slots of a player's record that the editor takes: 0 to 35, the inventory of today's
// records, and up to 53 in a record that has entries above 35 (older records have 54 slots).
// A slot above the last one the record can hold would be an entry the game has no place for.
inline constexpr int kLastRecordSlot = 35;
inline constexpr int kLastOlderRecordSlot = 53;
int lastSlotOf(const PlayerRecord& record);

// Whether the record's entries name their items by identifier ("<namespace>:stone"), as the
// game has written them since about 2018, rather than by a numeric id. A record whose entries
// tell neither is taken as one of today.
bool takesIdentifiers(const PlayerRecord& record);

// What the user chose for one slot of a record: the name table's id of the typed name, and the
// count, 0 for a count left as it is.
struct RecordChoice {
  int id = 0;
  int count = 0;
};

// The edits collected over the editor's cycles for a player's record, by Slot byte; a later
// choice for a slot replaces the earlier one, as for level.dat.
struct RecordEdits {
  std::map<std::uint8_t, RecordChoice> choices;

  void choose(std::uint8_t slot, int id, int count) { choices[slot] = {id, count}; }
};

// Applies the edits to the record as one edit of its tree, slot by slot: the item first (a
// slot without an entry gets a whole one), then the count. The item is the chosen id in a
// record of numeric ids, and the identifier the name table has for it in a record of names.
// Its "Damage" becomes 0 and the old item's "Block" and "tag" go when the item changes. NOTHING
// empties the slot as the game writes an empty one (count 0 whatever count was typed). The
// first edit that cannot be made is returned, and the record is then left as it was.
SlotEdit editRecord(PlayerRecord& record, const NameTable& names, const RecordEdits& edits);
