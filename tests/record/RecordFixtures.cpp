/*
 * Builds the sample records as bytes, tag by tag, so the tests have input that does not depend on
 * the serialiser they check. Small builders each write one kind of oddity, mostly inside an
 * unnamed root compound, and recordFixtures collects them with player records under names the
 * tests look up. The inventories and options are also used on their own by tests that change one
 * entry and build the record again. Tests repeat some of these values, so a change here needs the
 * same change in the expected trees.
 */
#include "RecordFixtures.h"

#include <cstring>

#include "TagBuilder.h"

namespace {

using T = TagBuilder;

// Puts finished tags inside a root with an empty name and closes it. The root's head is 3 bytes, a
// type and a zero name length, so the first tag starts at byte 3.
Bytes rooted(TagBuilder tags) {
  TagBuilder root;
  root.compoundTag("").raw(tags.bytes()).end();
  return root.bytes();
}

// The order and values must stay equal to the tree that TagTreeTest writes out for this fixture,
// as the two are compared in both directions.
Bytes everyTagType() {
  T t;
  t.byteTag("byte", -3).shortTag("short", -2).intTag("int", -1).longTag("long", INT64_MIN);
  t.floatTag("float", 1.5f).doubleTag("double", -2.25);
  // NaNs with payloads, a signalling one among them, and a negative zero.
  t.floatBitsTag("nan", 0x7FA00001)
      .doubleBitsTag("dnan", 0xFFF8000000000123)
      .floatTag("zero", -0.0f);
  t.byteArrayTag("bytes", {0, 0x80, 0xFF});
  t.stringTag("string", "text");
  // List elements have no head of their own: after the type and the count come the bare values,
  // here 7 and 0xFFFFFFFF, which reads as -1.
  t.listTag("ints", T::kInt, 2).littleEndian(7, 4).littleEndian(0xFFFFFFFF, 4);
  t.compoundTag("compound").byteTag("inner", 1).end();
  t.intArrayTag("intArray", {1, -1, INT32_MAX});
  t.longArrayTag("longArray", {INT64_MAX, -5});
  return rooted(t);
}

// Each inner list starts with its own element type and count, so lists side by side may differ in
// both.
Bytes listsOfLists() {
  T t;
  // Inner lists of their own element types and counts.
  t.listTag("lists", T::kList, 3);
  // Two shorts: count 2 in four bytes, then 1 and 0xFFFF, which is -1.
  t.raw({T::kShort}).littleEndian(2, 4).littleEndian(1, 2).littleEndian(0xFFFF, 2);
  // A compound in a list has no type or name before it, but it still needs its end tag.
  t.raw({T::kCompound}).littleEndian(1, 4).stringTag("s", "x").end();
  t.raw({T::kEnd}).littleEndian(0, 4);
  // Three deep, with an empty one.
  t.listTag("deeper", T::kList, 1).raw({T::kList}).littleEndian(2, 4);
  t.raw({T::kByte}).littleEndian(1, 4).raw({9});
  t.raw({T::kString}).littleEndian(0, 4);
  return rooted(t);
}

// A list of end tags can claim a count, even a negative one, without any bytes following, and type
// 200 passes because no element has to be read. Writing these back unchanged means keeping the
// type and the count as found.
Bytes emptyLists() {
  T t;
  t.listTag("end", T::kEnd, 0).listTag("endCounted", T::kEnd, 7);
  t.listTag("endNegative", T::kEnd, 0xFFFFFFFF);
  t.listTag("ints", T::kInt, 0).listTag("compounds", T::kCompound, 0);
  t.listTag("unknownType", 200, 0);
  t.byteArrayTag("noBytes", {}).intArrayTag("noInts", {}).longArrayTag("noLongs", {});
  t.compoundTag("emptyCompound").end();
  return rooted(t);
}

// The lengths given with the string views are needed: without them the text would stop at its
// first zero byte.
Bytes oddText() {
  T t;
  // Not UTF-8, with zero bytes; names that repeat, an empty one and one of odd bytes.
  t.stringTag("raw", std::string_view("\xFF\xFE\x00\xC3", 4)).stringTag("raw", "");
  t.byteTag("", 1).head(T::kByte, std::string_view("\x00\xFF:", 3)).raw({2});
  // 65535 is the greatest length that the 16-bit length before a string can hold.
  t.stringTag("longest", std::string(65535, 'x'));
  return rooted(t);
}

Bytes namedRoot() {
  T t;
  t.compoundTag("root name").intTag("a", 1).end();
  return t.bytes();
}

Bytes withTrailing(Bytes bytes, std::string_view trailing) {
  bytes.insert(bytes.end(), trailing.begin(), trailing.end());
  return bytes;
}

}  // namespace

// Needs a count of at least 6, since slots 0, 1 and 5 are written without a check, and at most
// 256, so that the last slot number fits a byte. The index of an entry is its slot number, which
// the tests rely on.
std::vector<RecordItem> numericInventory(std::size_t count) {
  std::vector<RecordItem> items = emptyInventory(count);
  items[0] = {.slot = 0, .count = 64, .id = 1};
  items[1] = {.slot = 1, .count = 1, .damage = 12, .id = 276};
  items[5] = {.slot = 5, .count = 16, .damage = 3, .id = 35};
  items[count - 1] = {.slot = static_cast<std::uint8_t>(count - 1), .count = 3, .id = 364};
  return items;
}

// The filled slots differ on purpose: "Block" alone, damage with "tag", both compounds, and a
// plain item in the last slot. The edit tests name these slots by number.
std::vector<RecordItem> namedInventory() {
  std::vector<RecordItem> items = emptyInventory(36);
  items[0] = {.slot = 0, .count = 64, .name = "stone", .block = true};
  items[1] = {.slot = 1, .count = 1, .damage = 40, .name = "sword", .tag = true};
  items[2] = {.slot = 2, .count = 12, .name = "stairs", .block = true, .tag = true};
  items[35] = {.slot = 35, .count = 7, .name = "apple"};
  return items;
}

PlayerRecordOptions numericRecord(std::size_t slots) {
  return {.naming = ItemNaming::kNumericId,
          .inventory = numericInventory(slots),
          .newerAttributes = false,
          .playerGameMode = 0};
}

// The naming, attributes, health and game mode are left to the defaults of the options, which
// describe a record of names.
PlayerRecordOptions namedRecord() {
  return {.inventory = namedInventory()};
}

// The third member marks records with bytes after the root. Tests that cut records short must
// leave those out, because a cut inside the extra bytes still leaves a whole record.
std::vector<RecordFixture> recordFixtures() {
  PlayerRecordOptions noHealth = namedRecord();
  noHealth.health = std::nullopt;
  PlayerRecordOptions lowMax = namedRecord();
  lowMax.health = 6.0f;
  lowMax.maxHealth = 10.0f;
  PlayerRecordOptions creative = numericRecord(36);
  creative.playerGameMode = 1;
  return {
      {"numeric ids, 36 slots", playerRecordOf(creative)},
      {"numeric ids, 54 slots", playerRecordOf(numericRecord(54))},
      {"names", playerRecordOf(namedRecord())},
      {"no health attribute", playerRecordOf(noHealth)},
      {"Max below the health", playerRecordOf(lowMax)},
      {"every tag type", everyTagType()},
      {"lists of lists", listsOfLists()},
      {"empty lists", emptyLists()},
      {"odd names and strings", oddText()},
      {"named root", namedRoot()},
      {"empty root", rooted(T())},
      {"nested 512 deep", nestedRecord(512, false)},
      {"lists nested 512 deep", nestedRecord(512, true)},
      {"bytes after the root",
       withTrailing(playerRecordOf(namedRecord()), std::string_view("\x0a\x00garbage", 9)), true},
      {"a zero after the root", withTrailing(everyTagType(), std::string_view("\0", 1)), true},
  };
}

// The root counts as level 1. For lists the named list is level 2 and the innermost list of ints
// the last, so 3 is the smallest depth that comes out as asked; the loop adds the depth - 3 lists
// between them. A depth of 512 is the deepest that parses.
Bytes nestedRecord(int depth, bool lists) {
  T t;
  t.compoundTag("");
  if (lists) {
    t.listTag("l", T::kList, 1);
    for (int i = 3; i < depth; ++i) {
      t.raw({T::kList}).littleEndian(1, 4);
    }
    t.raw({T::kInt}).littleEndian(1, 4).littleEndian(42, 4);
  } else {
    for (int i = 1; i < depth; ++i) {
      t.compoundTag("c");
    }
    t.intTag("deepest", 42);
    // Closes the depth - 1 inner compounds; the root is closed below for both forms, as lists have
    // no end tag.
    for (int i = 1; i < depth; ++i) {
      t.end();
    }
  }
  t.end();
  return t.bytes();
}
