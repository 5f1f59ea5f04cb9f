#include "record/PlayerRecord.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

using tagtree::Compound;
using tagtree::Field;
using tagtree::FloatBits;
using tagtree::List;
using tagtree::Tag;
using tagtree::Type;

namespace {

constexpr std::string_view kHealthIdentifier = "health";
// The longest string a tag can hold: its length has 2 bytes.
constexpr std::size_t kLongestText = 0xFFFF;

// ---- Names ----

// "namespace:identifier" split at its first colon; none for a name without a colon.
struct SplitName {
  std::string_view nameSpace;
  std::string_view identifier;
};

std::optional<SplitName> splitName(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  return SplitName{name.substr(0, colon), name.substr(colon + 1)};
}

bool hasIdentifier(std::string_view name, std::string_view identifier) {
  const std::optional<SplitName> split = splitName(name);
  return split && split->identifier == identifier;
}

// The namespace of the first "Name" string of the list's compounds that has one.
std::optional<std::string> firstNamespace(const List* list) {
  if (list == nullptr) {
    return std::nullopt;
  }
  for (const Tag& element : list->elements) {
    const Compound* compound = element.as<Compound>();
    const std::string* name = compound ? compound->findAs<std::string>("Name") : nullptr;
    const std::optional<SplitName> split = name ? splitName(*name) : std::nullopt;
    if (split && !split->nameSpace.empty()) {
      return std::string(split->nameSpace);
    }
  }
  return std::nullopt;
}

// ---- Health ----

const Compound* healthAttribute(const Compound& root) {
  const List* attributes = root.findAs<List>("Attributes");
  if (attributes == nullptr) {
    return nullptr;
  }
  for (const Tag& element : attributes->elements) {
    const Compound* attribute = element.as<Compound>();
    const std::string* name = attribute ? attribute->findAs<std::string>("Name") : nullptr;
    if (name != nullptr && hasIdentifier(*name, kHealthIdentifier)) {
      return attribute;
    }
  }
  return nullptr;
}

Compound* healthAttribute(Compound& root) {
  return const_cast<Compound*>(healthAttribute(static_cast<const Compound&>(root)));
}

// ---- Inventory entries ----

// The inventory list when it can hold entries: a list of compounds, or an empty list of any
// type (which a new entry turns into a list of compounds).
List* entryList(Compound& root) {
  List* inventory = root.findAs<List>("Inventory");
  const bool canHoldEntries =
      inventory != nullptr &&
      (inventory->elements.empty() ||
       inventory->elementType == static_cast<std::uint8_t>(Type::kCompound));
  return canHoldEntries ? inventory : nullptr;
}

std::optional<std::uint8_t> slotOf(const Tag& element) {
  const Compound* entry = element.as<Compound>();
  const std::int8_t* slot = entry ? entry->findAs<std::int8_t>("Slot") : nullptr;
  if (slot == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*slot);
}

Compound* entryOfSlot(List& inventory, std::uint8_t slot) {
  for (Tag& element : inventory.elements) {
    if (slotOf(element) == slot) {
      return element.as<Compound>();
    }
  }
  return nullptr;
}

// Entries name their item by a numeric "id" short (older records) or a "Name" string.
enum class ItemKind { kUnknown, kNumeric, kNamed };

ItemKind kindOf(const Compound& entry) {
  if (entry.findAs<std::int16_t>("id") != nullptr) {
    return ItemKind::kNumeric;
  }
  if (entry.findAs<std::string>("Name") != nullptr) {
    return ItemKind::kNamed;
  }
  return ItemKind::kUnknown;
}

// The kind of the first entry that names its item.
ItemKind kindOf(const List& entries) {
  for (const Tag& element : entries.elements) {
    if (const Compound* entry = element.as<Compound>()) {
      if (ItemKind kind = kindOf(*entry); kind != ItemKind::kUnknown) {
        return kind;
      }
    }
  }
  return ItemKind::kUnknown;
}

// An item to put into a slot: its field ("id" or "Name") with the value.
struct NewItem {
  ItemKind kind;
  std::string_view field;
  Tag value;
};

// The old item's own compounds: its block's states and its enchantments, name and the like.
void removeItemCompounds(Compound& entry) {
  std::erase_if(entry.fields, [](const Field& field) {
    return (field.name == "Block" || field.name == "tag") && field.value.type() == Type::kCompound;
  });
}

void setOrAdd(Compound& entry, std::string_view name, Tag value) {
  if (Tag* current = entry.find(name)) {
    *current = std::move(value);
  } else {
    entry.fields.push_back({std::string(name), std::move(value)});
  }
}

void changeItem(Compound& entry, const NewItem& item) {
  Tag* current = entry.find(item.field);
  if (current != nullptr && *current == item.value) {
    return;
  }
  if (current != nullptr) {
    *current = item.value;
  } else {
    entry.fields.push_back({std::string(item.field), item.value});
  }
  if (std::int16_t* damage = entry.findAs<std::int16_t>("Damage")) {
    *damage = 0;
  }
  removeItemCompounds(entry);
}

// A value of the tag's type that says nothing: 0, an empty string, array or list (of the same
// element type).
Tag emptyLike(const Tag& tag) {
  if (const List* list = tag.as<List>()) {
    return List{list->elementType, {}, 0};
  }
  return std::visit([](const auto& value) { return Tag(std::decay_t<decltype(value)>{}); },
                    tag.value());
}

// What a new entry holds in the place of the neighbour's field; none for a field it leaves out.
std::optional<Tag> newValueFor(const Field& field, std::uint8_t slot, const NewItem& item) {
  if (field.name == "Slot") {
    return Tag(static_cast<std::int8_t>(slot));
  }
  if (field.name == "Count") {
    return Tag(std::int8_t{1});
  }
  if (field.name == "Damage") {
    return Tag(std::int16_t{0});
  }
  if (field.name == item.field) {
    return item.value;
  }
  // Compounds ("Block", "tag" and the like) describe the neighbour's item.
  if (field.value.type() == Type::kCompound) {
    return std::nullopt;
  }
  return emptyLike(field.value);
}

void addWhereMissing(Compound& entry, std::string_view name, Tag value) {
  if (entry.find(name) == nullptr) {
    entry.fields.push_back({std::string(name), std::move(value)});
  }
}

// A new entry with one of the item, laid out as the neighbour: the same fields in the same
// order, the neighbour's compounds left out and its other fields empty. Fields it lacks follow
// in the order Count, Damage, the item's field, Slot (the whole entry when there is no
// neighbour).
Compound newEntry(const Compound* neighbour, std::uint8_t slot, const NewItem& item) {
  Compound entry;
  if (neighbour != nullptr) {
    for (const Field& field : neighbour->fields) {
      if (std::optional<Tag> value = newValueFor(field, slot, item)) {
        entry.fields.push_back({field.name, std::move(*value)});
      }
    }
  }
  addWhereMissing(entry, "Count", std::int8_t{1});
  addWhereMissing(entry, "Damage", std::int16_t{0});
  addWhereMissing(entry, item.field, item.value);
  addWhereMissing(entry, "Slot", static_cast<std::int8_t>(slot));
  return entry;
}

// Inserts the new entry in slot order (before the first entry of a higher slot); its neighbour
// is the entry before it, or else the one after.
void insertEntry(List& inventory, std::uint8_t slot, const NewItem& item) {
  std::vector<Tag>& elements = inventory.elements;
  const auto higher = std::find_if(elements.begin(), elements.end(), [slot](const Tag& element) {
    const std::optional<std::uint8_t> other = slotOf(element);
    return other && *other > slot;
  });
  const Compound* neighbour = nullptr;
  if (higher != elements.begin()) {
    neighbour = std::prev(higher)->as<Compound>();
  } else if (higher != elements.end()) {
    neighbour = higher->as<Compound>();
  }
  Compound entry = newEntry(neighbour, slot, item);
  if (elements.empty()) {
    inventory.elementType = static_cast<std::uint8_t>(Type::kCompound);
    inventory.endCount = 0;
  }
  elements.insert(higher, Tag(std::move(entry)));
}

SlotEdit putItem(Compound& root, std::uint8_t slot, const NewItem& item) {
  List* inventory = entryList(root);
  if (inventory == nullptr) {
    return SlotRefusal::kNoInventory;
  }
  Compound* entry = entryOfSlot(*inventory, slot);
  ItemKind kind = entry ? kindOf(*entry) : ItemKind::kUnknown;
  if (kind == ItemKind::kUnknown) {
    kind = kindOf(*inventory);
  }
  if (kind != ItemKind::kUnknown && kind != item.kind) {
    return SlotRefusal::kOtherKind;
  }
  if (entry != nullptr) {
    changeItem(*entry, item);
  } else {
    insertEntry(*inventory, slot, item);
  }
  return {};
}

}  // namespace

std::optional<float> PlayerRecord::health() const {
  const Compound* attribute = healthAttribute(tree_.root);
  const FloatBits* current = attribute ? attribute->findAs<FloatBits>("Current") : nullptr;
  if (current == nullptr) {
    return std::nullopt;
  }
  return current->value();
}

bool PlayerRecord::setHealth(float halfHearts) {
  Compound* attribute = healthAttribute(tree_.root);
  FloatBits* current = attribute ? attribute->findAs<FloatBits>("Current") : nullptr;
  if (current == nullptr) {
    return false;
  }
  *current = FloatBits::of(halfHearts);
  FloatBits* max = attribute->findAs<FloatBits>("Max");
  if (max != nullptr && halfHearts > max->value()) {
    *max = FloatBits::of(halfHearts);
  }
  return true;
}

std::optional<std::int32_t> PlayerRecord::playerGameMode() const {
  const std::int32_t* mode = tree_.root.findAs<std::int32_t>("PlayerGameMode");
  if (mode == nullptr) {
    return std::nullopt;
  }
  return *mode;
}

bool PlayerRecord::setPlayerGameMode(std::int32_t mode) {
  std::int32_t* current = tree_.root.findAs<std::int32_t>("PlayerGameMode");
  if (current == nullptr || (*current != 0 && *current != 1) || *current == mode) {
    return false;
  }
  *current = mode;
  return true;
}

std::vector<RecordSlot> PlayerRecord::inventory() const {
  std::vector<RecordSlot> slots;
  const List* inventory = tree_.root.findAs<List>("Inventory");
  if (inventory == nullptr) {
    return slots;
  }
  for (const Tag& element : inventory->elements) {
    const std::optional<std::uint8_t> slot = slotOf(element);
    if (!slot) {
      continue;
    }
    const Compound& entry = *element.as<Compound>();
    RecordSlot shown;
    shown.slot = *slot;
    if (const std::int8_t* count = entry.findAs<std::int8_t>("Count")) {
      shown.count = static_cast<std::uint8_t>(*count);
    }
    if (const std::int16_t* damage = entry.findAs<std::int16_t>("Damage")) {
      shown.damage = *damage;
    }
    if (const std::int16_t* id = entry.findAs<std::int16_t>("id")) {
      shown.id = *id;
    }
    if (const std::string* name = entry.findAs<std::string>("Name")) {
      shown.name = *name;
    }
    slots.push_back(std::move(shown));
  }
  std::stable_sort(slots.begin(), slots.end(),
                   [](const RecordSlot& a, const RecordSlot& b) { return a.slot < b.slot; });
  return slots;
}

SlotEdit PlayerRecord::setSlotCount(std::uint8_t slot, std::uint8_t count) {
  List* inventory = entryList(tree_.root);
  if (inventory == nullptr) {
    return SlotRefusal::kNoInventory;
  }
  Compound* entry = entryOfSlot(*inventory, slot);
  if (entry == nullptr) {
    return SlotRefusal::kNoEntry;
  }
  setOrAdd(*entry, "Count", Tag(static_cast<std::int8_t>(count)));
  return {};
}

SlotEdit PlayerRecord::setSlotItemId(std::uint8_t slot, std::int16_t id) {
  return putItem(tree_.root, slot, {ItemKind::kNumeric, "id", Tag(id)});
}

SlotEdit PlayerRecord::setSlotItemName(std::uint8_t slot, std::string_view identifier) {
  if (identifier.empty() || identifier.find(':') != std::string_view::npos) {
    return SlotRefusal::kBadIdentifier;
  }
  const std::optional<std::string> nameSpace = recordNamespace();
  if (!nameSpace) {
    return SlotRefusal::kNoNamespace;
  }
  std::string name = *nameSpace + ":" + std::string(identifier);
  if (name.size() > kLongestText) {
    return SlotRefusal::kBadIdentifier;
  }
  return putItem(tree_.root, slot, {ItemKind::kNamed, "Name", Tag(std::move(name))});
}

SlotEdit PlayerRecord::emptySlot(std::uint8_t slot) {
  List* inventory = entryList(tree_.root);
  if (inventory == nullptr) {
    return SlotRefusal::kNoInventory;
  }
  Compound* entry = entryOfSlot(*inventory, slot);
  if (entry == nullptr) {
    return {};
  }
  setOrAdd(*entry, "Count", Tag(std::int8_t{0}));
  if (std::int16_t* damage = entry->findAs<std::int16_t>("Damage")) {
    *damage = 0;
  }
  if (std::string* name = entry->findAs<std::string>("Name")) {
    name->clear();
  }
  if (std::int16_t* id = entry->findAs<std::int16_t>("id")) {
    *id = 0;
  }
  removeItemCompounds(*entry);
  return {};
}

std::optional<PlayerRecord::ItemNaming> PlayerRecord::itemNaming() const {
  for (std::string_view listName : {"Inventory", "Armor", "Offhand", "EnderChestInventory"}) {
    const List* entries = tree_.root.findAs<List>(listName);
    switch (entries ? kindOf(*entries) : ItemKind::kUnknown) {
      case ItemKind::kNumeric:
        return ItemNaming::kNumericIds;
      case ItemKind::kNamed:
        return ItemNaming::kNames;
      case ItemKind::kUnknown:
        break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> PlayerRecord::recordNamespace() const {
  if (std::optional<std::string> found = firstNamespace(tree_.root.findAs<List>("Attributes"))) {
    return found;
  }
  return firstNamespace(tree_.root.findAs<List>("Inventory"));
}
