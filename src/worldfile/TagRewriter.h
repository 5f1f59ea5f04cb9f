#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "worldfile/FileOutcome.h"

class EditFiles;

// The one or two bytes that replace a tag's value, low byte first; none for a slot that is not
// chosen. This is a plain struct on purpose, not an optional: g++ 12.2 at -O2 drops stores
// into a std::array<std::optional<ValueBytes>, 46> (its dead store elimination; correct with
// -O1, with -fno-tree-dse and with clang). The inventory dialogues that write several slots
// (tests/e2e/InventoryDialogTest.cpp) catch that, and only the default preset, g++ at -O2,
// runs them that way.
struct ValueBytes {
  std::array<std::uint8_t, 2> bytes{};
  std::size_t length = 0;

  bool isChosen() const { return length > 0; }
};

// Whether any of the values is chosen: without one, a pass changes nothing.
inline bool anyChosen(std::span<const ValueBytes> values) {
  for (const ValueBytes& value : values) {
    if (value.isChosen()) {
      return true;
    }
  }
  return false;
}

// Copies input into output, a new file of the edit, replacing the one byte after every
// occurrence of tag by the low 8 bits of value. Every other byte is copied unchanged; an input
// that ends right after the tag still gets the new byte, so that output is one byte longer.
// Gives the number of bytes replaced.
OrFailure<std::uint64_t> rewriteAfterTag(EditFiles& files, const std::string& input,
                                         const std::string& output, std::string_view tag,
                                         int value);

// Copies input into output, a new file of the edit; after each "Slot" tag whose slot byte is
// chosen (its entry in newValues holds bytes; slot bytes past the end of newValues are never
// chosen), the value bytes after the first following valueTag are replaced by that slot's new
// bytes. "Slot" tags met while looking for the value tag are copied without being examined.
// Gives the number of values replaced. With no slot chosen nothing is read: output is input's
// bytes as EditFiles::copyPass gives them, a second name of input where it can.
OrFailure<std::uint64_t> rewriteSelected(EditFiles& files, const std::string& input,
                                         const std::string& output,
                                         std::span<const ValueBytes> newValues,
                                         std::string_view valueTag);
