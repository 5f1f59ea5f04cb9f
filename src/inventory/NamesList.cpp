/*
 * Goes through the table's ids in ascending order and writes a line for each named one, skipping
 * blanks and placeholders.
 */
#include "inventory/NamesList.h"

#include <ostream>

#include "inventory/NameTable.h"

void printNamesList(const NameTable& table, std::ostream& out) {
  for (int id = 0; id < NameTable::kSize; ++id) {
    if (!table.isNamed(id)) {
      continue;
    }
    const auto name = table.nameOf(id);
    const bool isItem = id >= NameTable::kFirstItemId;
    out << id << (isItem ? " item " : " block ") << name;
    if (const auto identifier = table.identifierOf(id); !identifier.empty()) {
      out << " (" << identifier << ')';
    }
    // Item 295, "Seeds", looks up as block 59, so its line gets the note.
    if (const auto typed = table.lookupName(name);
        isItem && typed && *typed < NameTable::kFirstItemId) {
      out << " (typing it gives the block)";
    }
    out << '\n';
  }
}
