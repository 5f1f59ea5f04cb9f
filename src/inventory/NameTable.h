#pragma once
#include <array>
#include <optional>
#include <string_view>

// ids 0..255 are blocks, 256..511 items
class NameTable {
 public:
  static constexpr int kSize = 512;
  static constexpr int kFirstItemId = 256;
  // The name of the ids the game has no block or item for.
  static constexpr std::string_view kNoData = "NO DATA";

  NameTable();  // builds the 512 entries once

  // id 0..511; may be "NO DATA" or empty. Ids outside that range give empty text.
  std::string_view nameOf(int id) const;

  // true when nameOf(id) is a name a player can type, not "NO DATA" or empty
  bool isNamed(int id) const;

  // bytes 0..255 as read from the file; the high byte selects the item half only when it is 1
  std::string_view displayName(int lowByte, int highByte) const;

  // block id, item id, or nullopt; a name present in both halves gives the block id
  std::optional<int> lookupName(std::string_view word) const;

 private:
  std::array<std::string_view, kSize> names_{};
};
