#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "record/TagTree.h"

// An entry of the player's inventory as the tool shows it.
struct RecordSlot {
  std::uint8_t slot = 0;            // its "Slot" byte
  std::uint8_t count = 0;           // its "Count" byte, 0 to 255; 0 when it has none
  std::int16_t damage = 0;          // its "Damage" short; 0 when it has none
  std::optional<std::int16_t> id;   // the numeric "id" short of older records
  std::optional<std::string> name;  // the "Name" string of newer ones, namespace and all

  bool operator==(const RecordSlot&) const = default;
};

// Why an edit of an inventory slot could not be made.
enum class SlotRefusal {
  kNoEntry,        // a count for a slot that has no entry
  kNoInventory,    // the record has no "Inventory" list of compounds
  kOtherKind,      // a numeric id in a record of names, or a name in a record of numeric ids
  kNoNamespace,    // none of the record's names has a namespace to give a new name
  kBadIdentifier,  // an identifier that is empty, holds a colon, or is too long to store
};

// How an edit of an inventory slot went: the slot now holds what was asked (it may have held it
// already), or why not.
using SlotEdit = platform::Result<void, SlotRefusal>;

// The player as today's worlds keep them in their database: one record, a tag tree, of which
// the tool shows and edits the health, the game mode and the inventory. Every edit changes only
// the fields it is about; the rest of the record keeps its bytes.
//
// Names in the record (attribute names, item names) are "namespace:identifier". The record is
// searched by the identifier alone, and a name the tool writes takes the namespace of the
// record's own names.
class PlayerRecord {
 public:
  // How the record's entries name their item: a numeric "id" short (records up to about 2018)
  // or a "Name" string.
  enum class ItemNaming { kNumericIds, kNames };

  explicit PlayerRecord(tagtree::Tree tree) : tree_(std::move(tree)) {}

  // The "Current" float of the health attribute (the compound of "Attributes" whose "Name" is
  // "<namespace>:health"), in half hearts; none when there is no such attribute or float.
  std::optional<float> health() const;
  // Sets that "Current", and "Max" too when the new health is above it, as the game would
  // otherwise cut it back. False, and nothing changed, when there is no "Current" float to set.
  bool setHealth(float halfHearts);

  // The "PlayerGameMode" int: 0 survival, 1 creative, 5 the world's default.
  std::optional<std::int32_t> playerGameMode() const;
  // Sets it to `mode` where it is now 0 or 1: a player on 5 follows the world's own mode, which
  // level.dat holds, and is left so. True when the value changed.
  bool setPlayerGameMode(std::int32_t mode);

  // The entries of "Inventory" that have a "Slot" byte, in slot order (entries of one slot in
  // the order of the record).
  std::vector<RecordSlot> inventory() const;

  // Sets the "Count" of the slot's entry.
  SlotEdit setSlotCount(std::uint8_t slot, std::uint8_t count);
  // Puts an item into the slot: a numeric id, for records whose entries have one, or an
  // identifier such as "stone", for records of names, written as "<namespace>:stone". When the
  // item changes, "Damage" becomes 0 and the old item's "Block" and "tag" compounds go. A slot
  // without an entry gets a new one with a count of 1, laid out as its neighbour (see
  // PlayerRecord.cpp).
  SlotEdit setSlotItemId(std::uint8_t slot, std::int16_t id);
  SlotEdit setSlotItemName(std::uint8_t slot, std::string_view identifier);
  // Empties the slot's entry as the game writes an empty slot: "Count" and "Damage" 0, the item
  // an empty "Name" or an "id" of 0 (whichever the entry has), the old item's "Block" and "tag"
  // compounds gone. A slot without an entry already holds nothing and is left so.
  SlotEdit emptySlot(std::uint8_t slot);

  // How the entries name their items: by the first entry that names one, in "Inventory", then
  // "Armor", "Offhand" and "EnderChestInventory"; none when no entry names an item.
  std::optional<ItemNaming> itemNaming() const;

  // The namespace of the record's own names: the part before the colon of the first attribute
  // name that has one, or else of the first item name; none when no name has one.
  std::optional<std::string> recordNamespace() const;

  const tagtree::Tree& tree() const { return tree_; }
  // The record as it is now, to be stored.
  tagtree::ByteArray bytes() const { return tagtree::serialise(tree_); }

 private:
  tagtree::Tree tree_;
};
