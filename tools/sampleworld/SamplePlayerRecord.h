#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Player records of today's layout, as a world's database holds them under "~local_player":
// a tag file with no header, one unnamed root compound. Written tag by tag with TagBuilder, so
// that a test of a reader does not depend on the writer it tests.

// An entry of the record's "Inventory".
struct RecordItem {
  std::uint8_t slot = 0;
  std::uint8_t count = 0;
  std::int16_t damage = 0;
  std::int16_t id = 0;  // records of numeric ids
  // Records of names: the identifier, written as "<namespace>:<identifier>"; an empty one is
  // written as an empty "Name", as an empty slot has.
  std::string name;
  bool block = false;  // a "Block" compound (the block's name, states and version)
  bool tag = false;    // a "tag" compound (an enchantment, a repair cost, a custom name)
};

// Entries name their item by a numeric "id" short (records up to about 2018) or a "Name".
enum class ItemNaming { kNumericId, kName };

struct PlayerRecordOptions {
  std::string nameSpace = "zorv";  // of every name the record holds
  ItemNaming naming = ItemNaming::kName;
  // In this order, each entry laid out as its naming has it:
  //   names:       [Block] Count Damage Name Slot WasPickedUp [tag]
  //   numeric ids: Count Damage Slot id
  std::vector<RecordItem> inventory;
  bool hasInventory = true;  // false: the record has no "Inventory" at all
  // The health attribute's "Current"; none: the record has no health attribute (the other
  // attributes stay).
  std::optional<float> health = 20.0f;
  float maxHealth = 20.0f;  // its "Max"; its "Base" and "DefaultMax" are always 20
  // Newer records' attributes have "Min", "DefaultMin" and "DefaultMax" too.
  bool newerAttributes = true;
  std::int32_t playerGameMode = 5;  // 0 survival, 1 creative, 5 the world's default
};

// Slots 0 to count - 1, each empty: count 0, id 0 or an empty name.
std::vector<RecordItem> emptyInventory(std::size_t count);

// The record's bytes. Beside the fields the options set it has "abilities", "Armor", "Offhand",
// "EnderChestInventory", "Pos", "Rotation", "SelectedInventorySlot" and the like, always the same.
std::vector<std::uint8_t> playerRecordOf(const PlayerRecordOptions& options);
