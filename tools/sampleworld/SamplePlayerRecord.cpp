/*
 * Builds the bytes of a player record as a tree of named tags. playerRecordOf opens the root
 * compound, has the helpers add their parts to one shared TagBuilder in a fixed order, then closes
 * the root and takes the bytes. A compound stays open until its end call, so every compound and
 * every list entry needs exactly one; a list is given its count up front and gets no end of its
 * own.
 */
#include "SamplePlayerRecord.h"

#include <string_view>

#include "TagBuilder.h"

namespace {

std::string fullName(const PlayerRecordOptions& o, std::string_view identifier) {
  return o.nameSpace + ":" + std::string(identifier);
}

void writeBlock(TagBuilder& w, const PlayerRecordOptions& o, const RecordItem& item) {
  w.compoundTag("Block");
  w.stringTag("name", fullName(o, item.name));
  w.compoundTag("states").stringTag("stone_type", "granite").byteTag("lit", 0).end();
  w.intTag("version", 17959425);
  w.end();
}

void writeItemTag(TagBuilder& w) {
  w.compoundTag("tag");
  w.intTag("RepairCost", 1);
  w.compoundTag("display").stringTag("Name", "Sharp one").end();
  // The end here closes the one entry of the list; the next one closes the tag compound.
  w.compoundListTag("ench", 1).shortTag("id", 9).shortTag("lvl", 3).end();
  w.end();
}

// An entry's tags, and its end. Armor and the offhand have entries without a "Slot".
void writeEntry(TagBuilder& w, const PlayerRecordOptions& o, const RecordItem& item,
                bool withSlot) {
  // This form has no Name, Block or tag, so item.name, item.block and item.tag are ignored.
  if (o.naming == ItemNaming::kNumericId) {
    w.byteTag("Count", item.count).shortTag("Damage", item.damage);
    if (withSlot) {
      w.byteTag("Slot", item.slot);
    }
    w.shortTag("id", item.id);
    w.end();
    return;
  }
  if (item.block) {
    writeBlock(w, o, item);
  }
  w.byteTag("Count", item.count).shortTag("Damage", item.damage);
  // An empty slot keeps an empty name, not the name space and a colon alone.
  w.stringTag("Name", item.name.empty() ? std::string() : fullName(o, item.name));
  if (withSlot) {
    w.byteTag("Slot", item.slot);
  }
  w.byteTag("WasPickedUp", 0);
  if (item.tag) {
    writeItemTag(w);
  }
  w.end();
}

void writeEntries(TagBuilder& w, const PlayerRecordOptions& o, std::string_view name,
                  const std::vector<RecordItem>& items, bool withSlot) {
  w.compoundListTag(name, items.size());
  for (const RecordItem& item : items) {
    writeEntry(w, o, item, withSlot);
  }
}

struct Attribute {
  std::string_view identifier;
  float base, current, max, defaultMax;
};

void writeAttribute(TagBuilder& w, const PlayerRecordOptions& o, const Attribute& a) {
  w.floatTag("Base", a.base).floatTag("Current", a.current);
  // Two separate checks keep the tags in name order: DefaultMax and DefaultMin before Max, Min
  // after it.
  if (o.newerAttributes) {
    w.floatTag("DefaultMax", a.defaultMax).floatTag("DefaultMin", 0.0f);
  }
  w.floatTag("Max", a.max);
  if (o.newerAttributes) {
    w.floatTag("Min", 0.0f);
  }
  w.stringTag("Name", fullName(o, a.identifier));
  w.end();
}

void writeAttributes(TagBuilder& w, const PlayerRecordOptions& o) {
  std::vector<Attribute> attributes = {{"absorption", 0.0f, 0.0f, 16.0f, 16.0f}};
  if (o.health) {
    attributes.push_back({"health", 20.0f, *o.health, o.maxHealth, 20.0f});
  }
  attributes.push_back({"movement", 0.1f, 0.1f, 3.4e38f, 3.4e38f});
  // Counted after the optional health is added: 3 with it, 2 without.
  w.compoundListTag("Attributes", attributes.size());
  for (const Attribute& attribute : attributes) {
    writeAttribute(w, o, attribute);
  }
}

void writeAbilities(TagBuilder& w) {
  w.compoundTag("abilities");
  w.byteTag("attackmobs", 1).byteTag("flying", 0).floatTag("flySpeed", 0.05f);
  w.byteTag("mayfly", 0).intTag("permissionsLevel", 1).floatTag("walkSpeed", 0.1f);
  w.end();
}

}  // namespace

std::vector<RecordItem> emptyInventory(std::size_t count) {
  std::vector<RecordItem> items(count);
  for (std::size_t slot = 0; slot < count; ++slot) {
    // The slot is one byte, so a count above 256 would repeat numbers: index 256 becomes 0.
    items[slot].slot = static_cast<std::uint8_t>(slot);
  }
  return items;
}

std::vector<std::uint8_t> playerRecordOf(const PlayerRecordOptions& o) {
  // Has both an id and a name, so it can be written in either naming.
  const RecordItem pearls{.slot = 3, .count = 5, .id = 368, .name = "ender_pearl"};
  TagBuilder w;
  w.compoundTag("");
  writeAbilities(w);
  writeEntries(w, o, "Armor", std::vector<RecordItem>(4), false);
  writeAttributes(w, o);
  w.intTag("DimensionId", 0);
  writeEntries(w, o, "EnderChestInventory", {pearls}, true);
  // Without hasInventory the tag is left out altogether, while an empty o.inventory still gives a
  // list of 0 entries.
  if (o.hasInventory) {
    writeEntries(w, o, "Inventory", o.inventory, true);
  }
  w.floatListTag("Motion", {0.0f, -0.0784f, 0.0f});
  writeEntries(w, o, "Offhand", std::vector<RecordItem>(1), false);
  w.intTag("PlayerGameMode", o.playerGameMode);
  w.floatListTag("Pos", {128.5f, 65.62f, 130.5f});
  w.floatListTag("Rotation", {180.0f, 0.0f});
  w.intTag("SelectedInventorySlot", 0);
  // Needs all 64 bits: its upper half is 0xFFFFFFFF and its lower half 1.
  w.longTag("UniqueID", -4294967295);
  w.end();
  return w.bytes();
}
