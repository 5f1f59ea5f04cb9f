#pragma once

#include <array>
#include <optional>

// Slot number n, as the user sees and types it, is slot byte n + 9 in the world file.
inline constexpr int kSlotNumberOffset = 9;
// Slot bytes 1 to 45 can be edited: slot numbers -8 to 36.
inline constexpr int kSlotTableSize = 46;

// The edits collected over the editor's cycles, indexed by slot byte, applied all at once when
// the user is done.
struct PendingEdits {
  std::array<std::optional<int>, kSlotTableSize> blockChoice{};  // block ids 0 to 255
  std::array<std::optional<int>, kSlotTableSize> itemChoice{};   // item ids 256 to 511
  std::array<int, kSlotTableSize> countChoice{};                 // 0: count unchanged

  // A slot holds one thing: choosing a block drops an earlier item choice and the other way
  // round, so the latest choice is the one written.
  void chooseBlock(int slotByte, int blockId);
  void chooseItem(int slotByte, int itemId);
  void chooseCount(int slotByte, int count);
};
