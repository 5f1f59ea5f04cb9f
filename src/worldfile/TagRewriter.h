#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "worldfile/FileStatus.h"

// The one or two bytes that replace a tag's value, low byte first; none for a slot that is not
// chosen. (A plain struct rather than an optional: g++ 12 at -O2 drops stores into arrays of
// optionals of this type.)
struct ValueBytes {
  std::array<std::uint8_t, 2> bytes{};
  std::size_t length = 0;

  bool isChosen() const { return length > 0; }
};

// Indexed by slot byte: a slot byte is chosen when its entry holds bytes. Slot bytes beyond
// the table are never chosen.
inline constexpr int kSlotTableSize = 46;
using SlotValues = std::array<ValueBytes, kSlotTableSize>;

// Copies input into a new output, replacing the one byte after every occurrence of tag by the
// low 8 bits of value. Every other byte is copied unchanged; an input that ends right after
// the tag still gets the new byte, so that output is one byte longer.
FileStatus rewriteAfterTag(const std::string& input, const std::string& output,
                           std::string_view tag, int value);

// Copies input into a new output; after each "Slot" tag whose slot byte is chosen, the value
// bytes after the first following valueTag are replaced by that slot's new bytes. "Slot" tags
// met while looking for the value tag are copied without being examined.
FileStatus rewriteSelected(const std::string& input, const std::string& output,
                           const SlotValues& newValues, std::string_view valueTag);
