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

  // The identifier the game gives the id's block or item today, without a namespace: lower case
  // letters, digits and "_". Empty for an id the game no longer has a block or item for, or
  // has none in the table. NOTHING, the empty slot, is "air".
  std::string_view identifierOf(int id) const;

  // The identifier of what a typed name gives (its lookupName id); nullopt for a name the table
  // does not know, or whose block or item the game no longer has.
  std::optional<std::string_view> identifierFor(std::string_view name) const;

  // Whether the game still has the block or item a typed name gives; false for unknown names.
  bool isInGame(std::string_view name) const;

  // The id whose identifier this is (the part of a record's item name after the colon): an
  // item where a block has the same identifier, so that nameOf gives what an inventory holds;
  // nullopt for one the table does not have.
  std::optional<int> lookupIdentifier(std::string_view identifier) const;

 private:
  std::array<std::string_view, kSize> names_{};
  std::array<std::string_view, kSize> identifiers_{};
};
