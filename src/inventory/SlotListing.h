#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "worldfile/FileOutcome.h"

class ByteStream;
class Console;
class NameTable;
class PlayerRecord;

// An inventory slot as the listing shows it.
struct ListedSlot {
  std::int64_t slot;               // the whole value of its "Slot" tag, above 8
  std::optional<std::int64_t> id;  // the whole value of the "id" tag after it; none when the
                                   // file ends inside it
};

// The inventory slots of level.dat as it is now (so pending edits are not shown), in the order
// of the file: each whole "Slot" tag whose value is above 8, with the first whole "id" tag after
// it. A "Slot" tag between the two is not listed.
struct SlotScan {
  std::vector<ListedSlot> slots;
  // Not ok when level.dat could not be opened (there are no slots then) or a read failed (the
  // slots are those before it).
  FileOutcome outcome;
};
SlotScan scanSlots();
// The same scan of world from where it stands; a read that fails ends it, and the outcome is
// the stream's.
SlotScan scanSlots(ByteStream& world);

// "Slot <slot number> has <what it holds>", one line for each slot.
void printSlots(Console& console, const NameTable& names, const std::vector<ListedSlot>& slots);

// Scans and prints the slots of level.dat, then, if it could not be opened or read, why; the
// dialogue goes on.
void listSlots(Console& console, const NameTable& names);

// The slots of a player's record in the world's database, in slot order, each as "Slot <its
// Slot byte> has <name>": the name table's name of a numeric id; for an item named by its
// identifier (the part of its name after the namespace) the table's name of that identifier,
// else the identifier itself, each byte outside 0x20..0x7E as '?'; an empty slot (count 0, or
// an empty name) as "NO DATA".
void printRecordSlots(Console& console, const NameTable& names, const PlayerRecord& player);
