/*
 * Checks the generated sample level.dat in two ways. A small tag parser walks the whole file and
 * compares the order, types and nesting of its tags, while a plain byte search finds names and
 * reads the values right behind them. Both rest on one little-endian reader and start from bytes
 * built in memory. Further tests compare the streamed file with those bytes, and check the size
 * arithmetic, the limits of the format and the reporting of failed writes.
 */
#include "SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ScratchFolder.h"
#include "TagBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the offset of each match in ascending order. The search resumes one byte after a hit, so
// overlapping matches count too: "aa" in "aaa" gives 0 and 1. It knows nothing of tags, so a name
// inside a longer one is also a hit, as GameType is in ForceGameType.
std::vector<std::size_t> findAll(const Bytes& bytes, std::string_view text) {
  std::vector<std::size_t> found;
  for (auto it = bytes.begin();; ++it) {
    it = std::search(it, bytes.end(), text.begin(), text.end());
    // Returning here, before the loop's increment, keeps the iterator from stepping past the end.
    if (it == bytes.end()) {
      return found;
    }
    found.push_back(static_cast<std::size_t>(it - bytes.begin()));
  }
}

// Reads width bytes, at most 8, with the lowest byte first: 2C 01 gives 0x2C + 0x01 * 256 = 300.
// The result is unsigned and not sign-extended, so -300 stored in 4 bytes reads as 4294966996, and
// callers cast the expected value to the unsigned type of the same width. Reading past the end
// throws, from at().
std::uint64_t readLe(const Bytes& bytes, std::size_t pos, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The byte is widened before the shift, since a shift by up to 56 bits would not fit an int.
    v |= std::uint64_t{bytes.at(pos + i)} << (8 * i);
  }
  return v;
}

// Offset just past the name, the way the editor finds a field.
std::size_t afterName(const Bytes& bytes, std::string_view name) {
  const auto found = findAll(bytes, name);
  EXPECT_EQ(found.size(), 1u) << name;
  // A missing name has already failed the expectation above. Returning 0 lets the test go on,
  // where front() on an empty vector would be undefined.
  return found.empty() ? 0 : found.front() + name.size();
}

// A full tag walker, so layout mistakes that a plain name search would miss still show up.
struct Tag {
  int type = 0;
  std::string name;
  // Floats land here too, as their raw 4 bytes and not as a number.
  std::uint64_t value = 0;  // integers and array/string lengths
  std::vector<Tag> children;
};

// Recursive reader over one buffer: named() reads a type, a name and then the payload, and
// payload() calls back into named() for compounds and into itself for list elements. Each read
// moves pos_ on, so after the root tag pos() tells where the tree ended. It holds a reference, so
// the bytes must outlive it. Malformed input throws, which GoogleTest reports as a failed test.
class TagReader {
 public:
  TagReader(const Bytes& bytes, std::size_t pos) : bytes_(bytes), pos_(pos) {}

  Tag named() {
    Tag tag;
    tag.type = static_cast<int>(take(1));
    // Type 0 ends a compound and is a lone byte. Reading a name length after it would eat into the
    // tag that follows.
    if (tag.type == 0) {
      return tag;
    }
    const auto length = take(2);
    for (std::uint64_t i = 0; i < length; ++i) {
      tag.name.push_back(static_cast<char>(take(1)));
    }
    payload(tag);
    return tag;
  }

  std::size_t pos() const { return pos_; }

 private:
  std::uint64_t take(std::size_t width) {
    // Checked before the position moves, so a failed read leaves pos_ where it was.
    if (pos_ + width > bytes_.size()) {
      throw std::out_of_range("tag runs past the end of the file");
    }
    const auto v = readLe(bytes_, pos_, width);
    pos_ += width;
    return v;
  }

  void payload(Tag& tag) {
    switch (tag.type) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: {
        // Indexed by tag type, with entry 0 there just to keep the index direct: type 3 takes 4
        // bytes, type 4 takes 8.
        static constexpr std::size_t kWidths[] = {0, 1, 2, 4, 8, 4};
        tag.value = take(kWidths[static_cast<std::size_t>(tag.type)]);
        return;
      }
      case 7:
      case 8:
        // An array has a 4-byte length and a string a 2-byte one. The length alone is kept; the
        // contents are stepped over.
        tag.value = take(tag.type == 7 ? 4 : 2);
        if (pos_ + tag.value > bytes_.size()) {
          throw std::out_of_range("array runs past the end of the file");
        }
        pos_ += tag.value;
        return;
      // A list stores the element type once and then a 4-byte count. Its elements are bare
      // payloads with neither type byte nor name, so they go straight to payload() and their names
      // stay empty.
      case 9: {
        const int elementType = static_cast<int>(take(1));
        tag.value = take(4);
        for (std::uint64_t i = 0; i < tag.value; ++i) {
          Tag element;
          element.type = elementType;
          payload(element);
          tag.children.push_back(std::move(element));
        }
        return;
      }
      case 10:
        // Reads children until the end mark, which is consumed but not stored. The moved-from
        // child is assigned anew before its type is tested again.
        for (Tag child = named(); child.type != 0; child = named()) {
          tag.children.push_back(std::move(child));
        }
        return;
      default:
        // The payload length of an unknown type cannot be known, so there is no way to skip it and
        // go on.
        throw std::runtime_error("unknown tag type " + std::to_string(tag.type));
    }
  }

  const Bytes& bytes_;
  std::size_t pos_;
};

using Shape = std::vector<std::pair<int, std::string>>;

// Lists the direct children alone, in file order and with duplicates kept, so comparing two shapes
// also checks order and count.
Shape shapeOf(const Tag& compound) {
  Shape shape;
  for (const auto& child : compound.children) {
    shape.emplace_back(child.type, child.name);
  }
  return shape;
}

TEST(SampleWorldTest, IsAWellFormedTagTreeInTheExpectedOrder) {
  const Shape rootShape = {{3, "GameType"},   {4, "LastPlayed"},     {8, "LevelName"},
                           {3, "Platform"},   {4, "RandomSeed"},     {10, "Player"},
                           {4, "SizeOnDisk"}, {3, "SpawnX"},         {3, "SpawnY"},
                           {3, "SpawnZ"},     {3, "StorageVersion"}, {4, "Time"}};
  const Shape playerShape = {{2, "Air"},      {2, "AttackTime"}, {2, "DeathTime"}, {2, "Health"},
                             {2, "HurtTime"}, {9, "Inventory"},  {9, "Motion"},    {1, "OnGround"},
                             {9, "Pos"},      {9, "Rotation"}};
  const Shape entryShape = {{1, "Count"}, {2, "Damage"}, {1, "Slot"}, {2, "id"}};

  // Without filler the root must end at Time; with it, one more tag follows. Both worlds go
  // through the same checks.
  for (const std::uint64_t filler : {0u, 1000u}) {
    SCOPED_TRACE(filler);
    SampleWorldOptions options;
    options.fillerBytes = filler;
    const Bytes world = makeSampleWorld(options);
    EXPECT_EQ(sampleWorldSize(options), world.size());
    EXPECT_EQ(readLe(world, 0, 4), 3u);
    // The second header word counts the bytes after the 8-byte header, not the whole file.
    EXPECT_EQ(readLe(world, 4, 4), world.size() - 8);

    TagReader reader(world, 8);
    const Tag root = reader.named();
    // Ending exactly at the file's end shows that the root compound is closed and that nothing
    // trails it.
    EXPECT_EQ(reader.pos(), world.size());
    EXPECT_EQ(root.type, 10);
    Shape expectedRoot = rootShape;
    if (filler > 0) {
      expectedRoot.emplace_back(7, "Filler");
    }
    // Fatal on mismatch, because the children are picked by index below and a shorter list would
    // be read out of range.
    ASSERT_EQ(shapeOf(root), expectedRoot);
    if (filler > 0) {
      EXPECT_EQ(root.children.back().value, filler);
    }

    // The indices follow the shapes above: root child 5 is Player, and within it 5 is Inventory, 6
    // Motion, 8 Pos and 9 Rotation.
    const Tag& player = root.children[5];
    ASSERT_EQ(shapeOf(player), playerShape);
    const Tag& inventory = player.children[5];
    ASSERT_EQ(inventory.children.size(), 45u);
    for (const auto& entry : inventory.children) {
      EXPECT_EQ(entry.type, 10);
      EXPECT_EQ(shapeOf(entry), entryShape);
    }
    EXPECT_EQ(player.children[6].children.size(), 3u);  // Motion
    EXPECT_EQ(player.children[8].children.size(), 3u);  // Pos
    EXPECT_EQ(player.children[9].children.size(), 2u);  // Rotation
  }
}

// Today's layout keeps the player elsewhere and writes ForceGameType before GameType.
TEST(SampleWorldTest, TodaysLayoutHasForceGameTypeFirstAndNoPlayer) {
  const Shape rootShape = {{3, "ForceGameType"}, {3, "GameType"},   {3, "Generator"},
                           {4, "LastPlayed"},    {8, "LevelName"},  {3, "NetworkVersion"},
                           {3, "Platform"},      {4, "RandomSeed"}, {3, "SpawnX"},
                           {3, "SpawnY"},        {3, "SpawnZ"},     {3, "StorageVersion"},
                           {4, "Time"},          {7, "Filler"}};
  SampleWorldOptions options;
  options.layout = WorldLayout::today;
  // The two game types differ, so a swap of their values would show in the checks of children 0
  // and 1.
  options.gameType = 1;
  options.forceGameType = 0;
  options.spawnX = -300;
  options.fillerBytes = 100;
  const Bytes world = makeSampleWorld(options);
  EXPECT_EQ(sampleWorldSize(options), world.size());
  EXPECT_EQ(readLe(world, 0, 4), 8u);
  EXPECT_EQ(readLe(world, 4, 4), world.size() - 8);

  TagReader reader(world, 8);
  const Tag root = reader.named();
  EXPECT_EQ(reader.pos(), world.size());
  EXPECT_EQ(root.type, 10);
  ASSERT_EQ(shapeOf(root), rootShape);
  EXPECT_EQ(root.children[0].value, 0u);
  EXPECT_EQ(root.children[1].value, 1u);
  EXPECT_EQ(root.children[8].value, static_cast<std::uint32_t>(-300));
  // Y and Z were not set above, so these are the defaults, 64 and 130.
  EXPECT_EQ(root.children[9].value, 64u);
  EXPECT_EQ(root.children[10].value, 130u);
  EXPECT_EQ(root.children[13].value, 100u);
}

// The fixtures of the tests are built from the same tags.
TEST(SampleWorldTest, AWorldFileOfTagsIsTheHeaderAndARootCompoundHoldingThem) {
  TagBuilder tags;
  tags.byteTag("B", -1).shortTag("S", -2).intTag("I", 3).longTag("L", 4).stringTag("T", "text");
  // The list announces one compound, which end() closes. Without that mark the root's own closing
  // byte would be taken for it, and the reader would run out of bytes.
  tags.compoundListTag("List", 1).byteTag("Slot", 9).end();
  const Bytes world = worldFileOf(tags);
  EXPECT_EQ(readLe(world, 0, 4), 3u);
  EXPECT_EQ(readLe(world, 4, 4), world.size() - 8);
  TagReader reader(world, 8);
  const Tag root = reader.named();
  EXPECT_EQ(reader.pos(), world.size());
  const Shape shape = {{1, "B"}, {2, "S"}, {3, "I"}, {4, "L"}, {8, "T"}, {9, "List"}};
  ASSERT_EQ(shapeOf(root), shape);
  // The negative numbers show the stored width: -1 in a byte is 0xFF, -2 in a short 0xFFFE. The
  // string's entry is the length of "text", 4, and the list's is its element count, 1.
  const std::vector<std::uint64_t> values = {0xFF, 0xFFFE, 3, 4, 4, 1};
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(root.children[i].value, values[i]) << root.children[i].name;
  }
  EXPECT_EQ(shapeOf(root.children[5].children[0]), (Shape{{1, "Slot"}}));
}

TEST(SampleWorldTest, ValuesSitRightAfterTheirTagNames) {
  SampleWorldOptions defaults;
  SampleWorldOptions custom;
  custom.levelName = "Test Land 2";
  custom.gameType = 1;
  custom.health = 7;
  custom.spawnX = -300;
  custom.spawnY = 80;
  // 100000 needs more than two bytes and -300 sets the high ones, so a spawn value written too
  // narrow would not pass.
  custom.spawnZ = 100000;

  for (const auto& options : {defaults, custom}) {
    SCOPED_TRACE(options.levelName);
    const Bytes world = makeSampleWorld(options);
    EXPECT_EQ(readLe(world, afterName(world, "GameType"), 4),
              static_cast<std::uint32_t>(options.gameType));
    EXPECT_EQ(readLe(world, afterName(world, "Health"), 2),
              static_cast<std::uint16_t>(options.health));
    EXPECT_EQ(readLe(world, afterName(world, "SpawnX"), 4),
              static_cast<std::uint32_t>(options.spawnX));
    EXPECT_EQ(readLe(world, afterName(world, "SpawnY"), 4),
              static_cast<std::uint32_t>(options.spawnY));
    EXPECT_EQ(readLe(world, afterName(world, "SpawnZ"), 4),
              static_cast<std::uint32_t>(options.spawnZ));

    const std::size_t name = afterName(world, "LevelName");
    // A string's value starts with a 2-byte length, so the text itself begins two bytes after the
    // tag name.
    const std::size_t length = readLe(world, name, 2);
    ASSERT_EQ(length, options.levelName.size());
    const auto nameStart = world.begin() + static_cast<std::ptrdiff_t>(name + 2);
    EXPECT_EQ(std::string(nameStart, nameStart + static_cast<std::ptrdiff_t>(length)),
              options.levelName);
    // The next byte is already the type of the Platform tag, an int, so the name has neither
    // terminator nor padding.
    EXPECT_EQ(world.at(name + 2 + length), 3);
  }
  // The lowest byte of the default Z must not be zero: 130 passes, 256 would not.
  EXPECT_NE(defaults.spawnZ & 0xFF, 0);
}

TEST(SampleWorldTest, InventoryReadsBackByNameSearchInSlotOrder) {
  const auto expected = defaultInventory();
  const Bytes world = makeSampleWorld({});
  const auto counts = findAll(world, "Count");
  const auto damages = findAll(world, "Damage");
  const auto slots = findAll(world, "Slot");
  const auto ids = findAll(world, "id");
  ASSERT_EQ(expected.size(), 45u);
  ASSERT_EQ(counts.size(), 45u);
  ASSERT_EQ(damages.size(), 45u);
  ASSERT_EQ(slots.size(), 45u);
  ASSERT_EQ(ids.size(), 45u);

  bool hasEmpty = false;
  bool hasBlock = false;
  bool hasItem = false;
  for (std::size_t i = 0; i < 45; ++i) {
    SCOPED_TRACE(i);
    // The four names must interleave as Count, Damage, Slot, id and then the next Count. That is
    // what lets hit i of each list be taken as belonging to entry i.
    EXPECT_LT(counts[i], damages[i]);
    EXPECT_LT(damages[i], slots[i]);
    EXPECT_LT(slots[i], ids[i]);
    if (i + 1 < 45) {
      EXPECT_LT(ids[i], counts[i + 1]);
    }
    // Each value is found by adding the length of its name: 4 for Slot, 5 for Count, 6 for Damage,
    // 2 for id. The slot number equals the index, so the slots run from 0 to 44.
    EXPECT_EQ(world.at(slots[i] + 4), i);
    const auto count = world.at(counts[i] + 5);
    const auto id = readLe(world, ids[i] + 2, 2);
    EXPECT_EQ(count, expected[i].count);
    EXPECT_EQ(id, static_cast<std::uint64_t>(expected[i].id));
    EXPECT_EQ(readLe(world, damages[i] + 6, 2), static_cast<std::uint64_t>(expected[i].damage));

    EXPECT_LT(id, 512u);
    // An empty slot has id 0 and count 0 together; one without the other fails.
    EXPECT_EQ(id == 0, count == 0);
    EXPECT_LE(count, 64);
    hasEmpty |= id == 0;
    hasBlock |= id > 0 && id < 256;
    hasItem |= id >= 256;
  }
  EXPECT_TRUE(hasEmpty && hasBlock && hasItem);
}

// No filler here: its pseudo-random bytes could spell short names by chance.
TEST(SampleWorldTest, SearchedTagNamesOccurOnlyWhereIntended) {
  SampleWorldOptions twoSlots;
  twoSlots.inventory = {{0, 267, 1, 5}, {9, 4, 64}};
  twoSlots.gameType = 1;
  SampleWorldOptions noSlots;
  noSlots.inventory.clear();

  // The number of hits must follow the number of inventory entries, down to none, so a stray "id"
  // or "Count" in another tag name or value would show in each case.
  const struct {
    const char* label;
    SampleWorldOptions options;
    std::size_t entries;
  } cases[] = {{"default", {}, 45}, {"two slots", twoSlots, 2}, {"no slots", noSlots, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes world = makeSampleWorld(c.options);
    for (const char* name : {"Slot", "id", "Count"}) {
      EXPECT_EQ(findAll(world, name).size(), c.entries) << name;
    }
    for (const char* name : {"Health", "GameType", "LevelName"}) {
      EXPECT_EQ(findAll(world, name).size(), 1u) << name;
    }
    // The shared prefix is found once in each of SpawnX, SpawnY and SpawnZ, and nowhere else.
    EXPECT_EQ(findAll(world, "Spawn").size(), 3u);
  }
}

TEST(SampleWorldTest, StreamedFileMatchesInMemoryWorld) {
  SampleWorldOptions options;
  options.fillerBytes = 2 * 64 * 1024 + 3;  // crosses the streaming buffer's chunk boundaries
  const std::string path = testing::TempDir() + "SampleWorldTest_streamed_level.dat";
  ASSERT_TRUE(writeSampleWorld(path, options));
  const Bytes onDisk = readFile(path);
  // Removed before the comparison, so the file is gone whether or not the bytes match.
  std::filesystem::remove(path);
  EXPECT_TRUE(onDisk == makeSampleWorld(options));
}

TEST(SampleWorldTest, FillerGrowsTheFileByItsSizePlusItsTag) {
  const std::size_t bare = makeSampleWorld({}).size();
  constexpr std::size_t kFillerTag = 1 + 2 + 6 + 4;  // type, name length, "Filler", array length
  // 65535 and 65537 lie on both sides of what a 2-byte length can count. A filler of 8 makes the
  // file 13 + 8 = 21 bytes longer.
  for (const std::uint64_t filler : {1u, 8u, 65535u, 65537u}) {
    SCOPED_TRACE(filler);
    SampleWorldOptions options;
    options.fillerBytes = filler;
    const Bytes world = makeSampleWorld(options);
    EXPECT_EQ(world.size(), bare + kFillerTag + filler);
    EXPECT_EQ(readLe(world, 4, 4), world.size() - 8);
    // The filler is the last tag, so the byte after it is the root's end mark.
    EXPECT_EQ(world.back(), 0);
  }
}

TEST(SampleWorldTest, RefusesWorldsTheFormatCannotHold) {
  SampleWorldOptions longName;
  // One more than a 2-byte length can say: 65535 is the longest name, as the end of this test
  // confirms.
  longName.levelName.assign(65536, 'a');
  SampleWorldOptions hugeFiller;
  // One more than the largest signed 32-bit length, 2147483647. No such buffer is allocated here,
  // since the options hold just the number.
  hugeFiller.fillerBytes = std::uint64_t{1} << 31;
  const std::string path = testing::TempDir() + "SampleWorldTest_refused_level.dat";
  for (const auto& options : {longName, hugeFiller}) {
    // The same refusal shows in three forms: no size, an exception from the in-memory builder, and
    // false from the file writer.
    EXPECT_EQ(sampleWorldSize(options), std::nullopt);
    EXPECT_THROW(makeSampleWorld(options), std::length_error);
    EXPECT_FALSE(writeSampleWorld(path, options));
  }
  // A refused world must not leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  SampleWorldOptions longestName;
  longestName.levelName.assign(65535, 'a');
  EXPECT_TRUE(sampleWorldSize(longestName).has_value());
}

TEST(SampleWorldTest, ReportsUnwritablePaths) {
  EXPECT_FALSE(writeSampleWorld("/nonexistent-dir/level.dat", {}));
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(writeSampleWorld("/dev/full", {}));  // fails only when the buffer is flushed
  }
}

}  // namespace
