// Fuzzes the tag tree and the player record over it: the input is a whole record. Every input
// that reads as a tag tree is written back as exactly its bytes. Then each of the player
// record's edits is made on it: whatever it does, the record it leaves is written as bytes that
// read back as the same tree, and an edit that says it was made shows in what the record reads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "record/PlayerRecord.h"
#include "record/TagTree.h"

using namespace fuzzsupport;

namespace {

// The record's bytes read back as its tree.
void checkWrittenBack(const PlayerRecord& record, const std::string& what) {
  const Bytes bytes = record.bytes();
  const tagtree::Parsed again = tagtree::parse(bytes);
  check(again.ok(), what + ": the edited record does not read back: " +
                        (again.ok() ? std::string() : describe(again.failure())) + "\n  " +
                        printable(bytes));
  check(again.value() == record.tree(), what + ": the edited record reads back as another tree");
}

bool holds(const PlayerRecord& record, std::uint8_t slot, std::uint8_t count) {
  for (const RecordSlot& shown : record.inventory()) {
    if (shown.slot == slot) {
      return shown.count == count;
    }
  }
  return false;
}

bool holdsName(const PlayerRecord& record, std::uint8_t slot, const std::string& name) {
  for (const RecordSlot& shown : record.inventory()) {
    if (shown.slot == slot) {
      return shown.name == name;
    }
  }
  return false;
}

void checkEdits(const tagtree::Tree& tree, std::uint8_t slot) {
  PlayerRecord record(tree);
  record.health();
  record.playerGameMode();
  record.inventory();
  record.recordNamespace();
  record.itemNaming();

  if (record.setHealth(33.5f)) {
    check(record.health() == 33.5f, "setHealth said it set the health, which reads otherwise");
  }
  checkWrittenBack(record, "setHealth");

  const auto mode = record.playerGameMode();
  const bool changed = record.setPlayerGameMode(1);
  check(changed == (mode == 0), "setPlayerGameMode changed a mode other than 0 to 1");
  checkWrittenBack(record, "setPlayerGameMode");

  if (record.setSlotItemName(slot, "torch").ok()) {
    check(holdsName(record, slot, *record.recordNamespace() + ":torch"),
          "setSlotItemName said it set the name, which reads otherwise");
  }
  checkWrittenBack(record, "setSlotItemName");

  if (record.setSlotItemId(static_cast<std::uint8_t>(slot + 1), 50).ok()) {
    check(!record.inventory().empty(), "setSlotItemId left no entry");
  }
  checkWrittenBack(record, "setSlotItemId");

  if (record.setSlotCount(slot, 200).ok()) {
    check(holds(record, slot, 200), "setSlotCount said it set the count, which reads otherwise");
  }
  checkWrittenBack(record, "setSlotCount");

  const bool hadEntry = holds(record, slot, 200);
  if (record.emptySlot(slot).ok() && hadEntry) {
    check(holds(record, slot, 0),
          "emptySlot said it emptied the slot, whose count reads otherwise");
  }
  checkWrittenBack(record, "emptySlot");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, data + size);
  const tagtree::Parsed parsed = tagtree::parse(input);
  if (!parsed.ok()) {
    describe(parsed.failure());
    return 0;
  }
  const Bytes written = tagtree::serialise(parsed.value());
  check(written == input, "parse then serialise changed the bytes\n  input   " + printable(input) +
                              "\n  written " + printable(written));
  checkEdits(parsed.value(), static_cast<std::uint8_t>(size % 40));
  return 0;
}
