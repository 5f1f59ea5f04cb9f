#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "worldfile/FileOutcome.h"

class Console;
class NameTable;

// An inventory slot as the listing shows it.
struct ListedSlot {
  std::int64_t slot;               // the whole value of its "Slot" tag, above 8
  std::optional<std::int64_t> id;  // the whole value of the "id" tag after it; none when the
                                   // file ends inside it
};

// The inventory slots of level.dat as it is now (so pending edits are not shown), in the order
// of the file: each whole "Slot" tag whose value is above 8, with the first whole "id" tag after
// it. A "Slot" tag between the two is not listed.
OrFailure<std::vector<ListedSlot>> scanSlots();

// "Slot <slot number> has <what it holds>", one line for each slot.
void printSlots(Console& console, const NameTable& names, const std::vector<ListedSlot>& slots);

// Scans and prints the slots of level.dat, or says that it cannot be read.
void listSlots(Console& console, const NameTable& names);
