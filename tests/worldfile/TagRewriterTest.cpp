#include "worldfile/TagRewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadHere.h"
#include "ScratchFolder.h"
#include "TagBuilder.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagPasses.h"

namespace {

using T = TagBuilder;
using SlotValues = std::array<NewValue, 46>;

class TagRewriterTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
  LoadedWorld world = loadHere();

  // The passes themselves run on bytes in memory: no file, no call to the system.
  template <typename Pass>
  static Bytes inMemory(const Bytes& input, const Pass& pass) {
    ByteStream in = ByteStream::reading(input, "in");
    Bytes output;
    ByteStream out = ByteStream::writingInto(output, "out");
    EXPECT_TRUE(pass(in, out).ok());
    EXPECT_TRUE(in.close().ok());
    EXPECT_TRUE(out.close().ok());
    return output;
  }

  static Bytes rewritePlain(const Bytes& input, const TagField& field, std::int64_t value) {
    return inMemory(input, [&](ByteStream& in, ByteStream& out) {
      return rewriteAfterTag(in, out, field, value);
    });
  }

  static Bytes rewriteBefore(const Bytes& input, const SlotValues& counts,
                             const SlotValues& damages) {
    return inMemory(input, [&](ByteStream& in, ByteStream& out) {
      return rewriteBeforeSlots(in, out, {{{tags::kCount, counts}, {tags::kDamage, damages}}});
    });
  }

  static Bytes rewriteSlots(const Bytes& input, const SlotValues& values,
                            const TagField& valueField) {
    return inMemory(input, [&](ByteStream& in, ByteStream& out) {
      return rewriteSelected(in, out, values, valueField);
    });
  }

  // The same passes from one of the edit's files into another, where the stream's buffers meet
  // the system's reads and writes.
  Bytes rewritePlainInFiles(const Bytes& input, const TagField& field, std::int64_t value) {
    folder.write("in", input);
    EditFiles edit(world, "out");
    EXPECT_TRUE(rewriteAfterTag(edit, "in", "out", field, value).ok());
    return folder.read("out");
  }

  Bytes rewriteBeforeInFiles(const Bytes& input, const SlotValues& counts,
                             const SlotValues& damages) {
    folder.write("in", input);
    EditFiles edit(world, "out");
    EXPECT_TRUE(
        rewriteBeforeSlots(edit, "in", "out", {{{tags::kCount, counts}, {tags::kDamage, damages}}})
            .ok());
    return folder.read("out");
  }

  Bytes rewriteSlotsInFiles(const Bytes& input, const SlotValues& values,
                            const TagField& valueField) {
    folder.write("in", input);
    EditFiles edit(world, "out");
    EXPECT_TRUE(rewriteSelected(edit, "in", "out", values, valueField).ok());
    return folder.read("out");
  }
};

TEST_F(TagRewriterTest, ReplacesTheWholeValueOfEveryWholeTagInItsOwnWidth) {
  struct Case {
    std::string name;
    TagBuilder input;
    std::int64_t value;
    TagBuilder output;
  };
  const std::vector<Case> cases = {
      {"no tag", T().raw("no tag here"), 7, T().raw("no tag here")},
      {"empty", T(), 7, T()},
      {"byte", T().byteTag("Health", 20).raw("rest"), 255, T().byteTag("Health", 255).raw("rest")},
      {"short", T().shortTag("Health", 0x1234).raw("rest"), 30,
       T().shortTag("Health", 30).raw("rest")},
      {"int", T().intTag("Health", -1).raw("rest"), 30, T().intTag("Health", 30).raw("rest")},
      {"long", T().longTag("Health", 1).raw("rest"), 30, T().longTag("Health", 30).raw("rest")},
      {"every one", T().shortTag("Health", 20).byteTag("Health", 20), 0,
       T().shortTag("Health", 0).byteTag("Health", 0)},
      {"a text holding the name", T().stringTag("LevelName", "My Health Farm"), 9,
       T().stringTag("LevelName", "My Health Farm")},
      {"a longer name", T().shortTag("MaxHealth", 20).shortTag("Healthy", 20), 9,
       T().shortTag("MaxHealth", 20).shortTag("Healthy", 20)},
      {"another type", T().head(T::kFloat, "Health").raw({0, 0, 0xA0, 0x41}), 9,
       T().head(T::kFloat, "Health").raw({0, 0, 0xA0, 0x41})},
      {"another length", T().head(T::kShort, "Health", 7).raw({20, 0}), 9,
       T().head(T::kShort, "Health", 7).raw({20, 0})},
      // The new value is written whole, even where the input ends before the old one does.
      {"ends after the name", T().head(T::kShort, "Health"), 9, T().shortTag("Health", 9)},
      {"ends inside the value", T().head(T::kInt, "Health").raw({20, 0}), 9,
       T().intTag("Health", 9)},
      // The old value's bytes, not the new one's, are the type and length of a name right after
      // it.
      {"a name whose head is the value before it",
       T().intTag("Health", 0x00060200).raw("Health").raw({20, 0}), 9,
       T().intTag("Health", 9).raw("Health").raw({9, 0})},
      // The old value's bytes are not searched: a name that starts inside them is no tag.
      {"a value holding a name's start",
       T().longTag("Health", 0x65480006'02000000).raw("alth").raw({1, 0}), 9,
       T().longTag("Health", 9).raw("alth").raw({1, 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewritePlain(c.input.bytes(), tags::kHealth, c.value), c.output.bytes()) << c.name;
    EXPECT_EQ(rewritePlainInFiles(c.input.bytes(), tags::kHealth, c.value), c.output.bytes())
        << c.name << " (in files)";
  }
}

TEST_F(TagRewriterTest, TheGameModeInsideForceGameTypeStaysAsItIs) {
  const auto worldWith = [](int force, int mode) {
    return T().intTag("ForceGameType", force).intTag("GameType", mode).bytes();
  };
  EXPECT_EQ(rewritePlain(worldWith(0, 0), tags::kGameType, 1), worldWith(0, 1));
  EXPECT_EQ(rewritePlain(worldWith(1, 1), tags::kGameType, 0), worldWith(1, 0));
}

SlotValues oneValue(std::size_t slot, std::int64_t value) {
  SlotValues values{};
  values[slot] = value;
  return values;
}

TEST_F(TagRewriterTest, RewritesTheFirstValueTagAfterEachChosenSlotInItsOwnWidth) {
  // One inventory entry as the game writes it: its count, its slot, its id.
  const auto entry = [](T tags, std::int64_t count, std::int64_t slot, std::int64_t id) {
    tags.byteTag("Count", count).byteTag("Slot", slot).shortTag("id", id);
    return tags;
  };
  // Slot values no table has: wider than a byte, negative, past 45; no id after them changes.
  const T outsideTheTable = T().shortTag("Slot", 256 + 10)
                                .shortTag("id", 1)
                                .shortTag("Slot", -1)
                                .shortTag("id", 1)
                                .byteTag("Slot", 46)
                                .shortTag("id", 1)
                                .byteTag("Slot", 255)
                                .shortTag("id", 1)
                                .longTag("Slot", 0x1'0000'000A)
                                .shortTag("id", 1);
  const auto everySlot = [](std::int64_t value) {
    SlotValues all;
    all.fill(value);
    return all;
  };
  // Names in a text, in longer names and with other types stand before the one whole id, whose
  // value is lastId.
  const auto notWhole = [](std::int64_t lastId) {
    return T()
        .stringTag("Text", "Slot\x0a")
        .byteTag("Slots", 10)
        .shortTag("id", 1)
        .byteTag("Slot", 10)
        .shortTag("Fluid", 1)
        .byteTag("id", 1)
        .shortTag("id", lastId);
  };
  struct Case {
    std::string name;
    TagBuilder input;
    SlotValues values;
    TagField valueField;
    TagBuilder output;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", T().byteTag("Slot", 10).shortTag("id", 1), SlotValues{}, tags::kId,
       T().byteTag("Slot", 10).shortTag("id", 1)},
      {"id short", T().byteTag("Slot", 10).shortTag("id", 1).byteTag("Slot", 11).shortTag("id", 1),
       oneValue(10, 260), tags::kId,
       T().byteTag("Slot", 10).shortTag("id", 260).byteTag("Slot", 11).shortTag("id", 1)},
      {"id int", T().byteTag("Slot", 10).intTag("id", 1), oneValue(10, 260), tags::kId,
       T().byteTag("Slot", 10).intTag("id", 260)},
      {"id long", T().byteTag("Slot", 10).longTag("id", 1), oneValue(10, 260), tags::kId,
       T().byteTag("Slot", 10).longTag("id", 260)},
      {"count byte", entry(entry(T(), 1, 9, 4), 2, 10, 4), oneValue(9, 40), tags::kCount,
       entry(entry(T(), 1, 9, 4), 40, 10, 4)},
      {"count short", T().byteTag("Slot", 9).shortTag("Count", 1), oneValue(9, 200), tags::kCount,
       T().byteTag("Slot", 9).shortTag("Count", 200)},
      {"slot short", T().shortTag("Slot", 10).shortTag("id", 1), oneValue(10, 7), tags::kId,
       T().shortTag("Slot", 10).shortTag("id", 7)},
      {"slot long", T().longTag("Slot", 10).shortTag("id", 1), oneValue(10, 7), tags::kId,
       T().longTag("Slot", 10).shortTag("id", 7)},
      // A wide slot value is never cut down to one the table has.
      {"slot values outside the table", outsideTheTable, everySlot(9), tags::kId, outsideTheTable},
      {"names that are not whole", notWhole(1), oneValue(10, 5), tags::kId, notWhole(5)},
      {"chosen slot without a value tag", T().byteTag("Slot", 10).raw("xyz"), oneValue(10, 4),
       tags::kId, T().byteTag("Slot", 10).raw("xyz")},
      {"slot tag at the very end", T().raw("ab").head(T::kByte, "Slot"), oneValue(10, 4), tags::kId,
       T().raw("ab").head(T::kByte, "Slot")},
      {"slot value cut short", T().head(T::kShort, "Slot").raw({10}), oneValue(10, 4), tags::kId,
       T().head(T::kShort, "Slot").raw({10})},
      {"value tag at the very end", T().byteTag("Slot", 10).head(T::kShort, "id"),
       oneValue(10, 260), tags::kId, T().byteTag("Slot", 10).shortTag("id", 260)},
      {"ends inside the value", T().byteTag("Slot", 10).head(T::kInt, "id").raw({7}),
       oneValue(10, 260), tags::kId, T().byteTag("Slot", 10).intTag("id", 260)},
      {"inner slot tags are not examined",
       T().byteTag("Slot", 10).byteTag("Slot", 10).shortTag("id", 1).shortTag("id", 2),
       oneValue(10, 9), tags::kId,
       T().byteTag("Slot", 10).byteTag("Slot", 10).shortTag("id", 9).shortTag("id", 2)},
      {"selected again after the value",
       T().byteTag("Slot", 10).shortTag("id", 1).byteTag("Slot", 10).shortTag("id", 2),
       oneValue(10, 7), tags::kId,
       T().byteTag("Slot", 10).shortTag("id", 7).byteTag("Slot", 10).shortTag("id", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewriteSlots(c.input.bytes(), c.values, c.valueField), c.output.bytes()) << c.name;
    EXPECT_EQ(rewriteSlotsInFiles(c.input.bytes(), c.values, c.valueField), c.output.bytes())
        << c.name << " (in files)";
  }
}

// An inventory entry as the game writes it: its count, its variant, its slot, its id.
T entry(T tags, std::int64_t count, std::int64_t damage, std::int64_t slot) {
  return tags.byteTag("Count", count)
      .shortTag("Damage", damage)
      .byteTag("Slot", slot)
      .shortTag("id", 1);
}

TEST_F(TagRewriterTest, RewritesTheLastTagsOfAChosenSlotsOwnEntryBeforeIt) {
  // Entries for slot bytes 9, 10 and 12: slot byte 11 is left out, as the game leaves out an
  // empty slot.
  const auto gap = [](std::int64_t count10, std::int64_t count12, std::int64_t damage12) {
    return entry(entry(entry(T(), 1, 5, 9), count10, 6, 10), count12, damage12, 12);
  };
  // Every width of the two tags, each entry with one of them.
  const auto widths = [](std::int64_t value) {
    return T()
        .integerTag(T::kShort, "Count", value)
        .integerTag(T::kByte, "Damage", value)
        .byteTag("Slot", 9)
        .integerTag(T::kInt, "Count", value)
        .integerTag(T::kLong, "Damage", value)
        .byteTag("Slot", 10)
        .integerTag(T::kLong, "Count", value)
        .byteTag("Slot", 11)
        .integerTag(T::kInt, "Damage", value)
        .byteTag("Slot", 12);
  };
  // Names in a text, in longer names and with other types, then the whole ones.
  const auto notWhole = [](std::int64_t count, std::int64_t damage) {
    return T()
        .byteTag("Count", count)
        .shortTag("Damage", damage)
        .stringTag("Text", "Slot\x0a")
        .byteTag("Slots", 10)
        .byteTag("MaxCount", 1)
        .head(T::kFloat, "Damage")
        .raw({1, 0, 0, 0})
        .byteTag("Slot", 10);
  };
  const SlotValues everySlot = [] {
    SlotValues all;
    all.fill(9);
    return all;
  }();
  struct Case {
    std::string name;
    TagBuilder input;
    SlotValues counts;
    SlotValues damages;
    TagBuilder output;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", gap(2, 3, 7), SlotValues{}, SlotValues{}, gap(2, 3, 7)},
      {"after a gap", gap(2, 3, 7), oneValue(12, 64), oneValue(12, 0), gap(2, 64, 0)},
      {"before a gap", gap(2, 3, 7), oneValue(10, 64), SlotValues{}, gap(64, 3, 7)},
      {"a slot not there", gap(2, 3, 7), oneValue(11, 64), oneValue(11, 0), gap(2, 3, 7)},
      {"the count alone", gap(2, 3, 7), oneValue(12, 64), SlotValues{}, gap(2, 64, 7)},
      {"the variant alone", gap(2, 3, 7), SlotValues{}, oneValue(12, 0), gap(2, 3, 0)},
      {"every width", widths(7), everySlot, everySlot, widths(9)},
      {"names that are not whole", notWhole(1, 2), oneValue(10, 5), oneValue(10, 0),
       notWhole(5, 0)},
      // A tag before the "Slot" tag before belongs to no later slot.
      {"another slot between",
       T().byteTag("Count", 1).shortTag("Damage", 2).byteTag("Slot", 9).byteTag("Slot", 10),
       oneValue(10, 5), oneValue(10, 0),
       T().byteTag("Count", 1).shortTag("Damage", 2).byteTag("Slot", 9).byteTag("Slot", 10)},
      {"the last of two",
       T().byteTag("Count", 1)
           .byteTag("Count", 2)
           .shortTag("Damage", 3)
           .shortTag("Damage", 4)
           .byteTag("Slot", 10),
       oneValue(10, 5), oneValue(10, 0),
       T().byteTag("Count", 1)
           .byteTag("Count", 5)
           .shortTag("Damage", 3)
           .shortTag("Damage", 0)
           .byteTag("Slot", 10)},
      // Where an entry's Count stands after its Slot, it is taken for the next slot's.
      {"a count after its slot",
       T().byteTag("Slot", 9).byteTag("Count", 1).byteTag("Slot", 10).byteTag("Count", 2),
       oneValue(10, 5), SlotValues{},
       T().byteTag("Slot", 9).byteTag("Count", 5).byteTag("Slot", 10).byteTag("Count", 2)},
      {"each slot that is chosen", entry(entry(T(), 1, 2, 10), 3, 4, 10), oneValue(10, 5),
       oneValue(10, 0), entry(entry(T(), 5, 0, 10), 5, 0, 10)},
      {"slot values outside the table",
       T().byteTag("Count", 1)
           .shortTag("Slot", 256 + 10)
           .byteTag("Count", 1)
           .shortTag("Slot", -1)
           .byteTag("Count", 1)
           .byteTag("Slot", 46)
           .byteTag("Count", 1)
           .longTag("Slot", 0x1'0000'000A),
       everySlot, everySlot,
       T().byteTag("Count", 1)
           .shortTag("Slot", 256 + 10)
           .byteTag("Count", 1)
           .shortTag("Slot", -1)
           .byteTag("Count", 1)
           .byteTag("Slot", 46)
           .byteTag("Count", 1)
           .longTag("Slot", 0x1'0000'000A)},
      // The output is never longer than the input: only whole values are written over.
      {"count cut short", T().byteTag("Slot", 9).head(T::kShort, "Count").raw({1}), everySlot,
       everySlot, T().byteTag("Slot", 9).head(T::kShort, "Count").raw({1})},
      {"slot cut short", T().byteTag("Count", 1).head(T::kShort, "Slot").raw({10}), everySlot,
       everySlot, T().byteTag("Count", 1).head(T::kShort, "Slot").raw({10})},
      // The value bytes of a tag are not searched: a name that starts inside them is no tag.
      {"a count's value holding a slot's start",
       T().longTag("Count", 0x6C530004'01000000).raw("ot").raw({10}), everySlot, everySlot,
       T().longTag("Count", 0x6C530004'01000000).raw("ot").raw({10})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewriteBefore(c.input.bytes(), c.counts, c.damages), c.output.bytes()) << c.name;
    EXPECT_EQ(rewriteBeforeInFiles(c.input.bytes(), c.counts, c.damages), c.output.bytes())
        << c.name << " (in files)";
  }
}

// A count that was handed to the system before its "Slot" tag came is written over in the file,
// also one that runs across the edge of the stream's buffer, and the copy goes on at its end.
TEST_F(TagRewriterTest, WritesOverACountThatIsInTheFileAlready) {
  const auto inventory = [](std::int64_t firstCount, std::int64_t secondCount) {
    // The first count's value takes the output's bytes 65534 to 65537; far after it its slot.
    T tags;
    tags.raw(std::string(65534 - 8, '.')).intTag("Count", firstCount);
    tags.raw(std::string(200000, '.')).byteTag("Slot", 10);
    tags.shortTag("Count", secondCount).raw(std::string(70000, '.')).byteTag("Slot", 11);
    tags.raw("the rest");
    return tags.bytes();
  };
  SlotValues counts{};
  counts[10] = 0x0A0B0C0D;
  counts[11] = 300;
  EXPECT_EQ(rewriteBeforeInFiles(inventory(1, 2), counts, SlotValues{}),
            inventory(0x0A0B0C0D, 300));
  EXPECT_EQ(rewriteBefore(inventory(1, 2), counts, SlotValues{}), inventory(0x0A0B0C0D, 300));
}

TEST_F(TagRewriterTest, AMissingInputCreatesNoOutput) {
  EditFiles edit(world, "out");
  FileResult<std::uint64_t> plain = rewriteAfterTag(edit, "absent", "out", tags::kHealth, 1);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.failure().problem, FileFailure::Problem::cannotOpen);
  EXPECT_EQ(plain.failure().fileName, "absent");
  EXPECT_EQ(describe(plain.failure()), "Could not open absent: No such file or directory \n");
  EXPECT_FALSE(folder.has("out"));
  FileResult<std::uint64_t> selected =
      rewriteSelected(edit, "absent", "out", SlotValues{}, tags::kId);
  ASSERT_FALSE(selected.ok());
  EXPECT_EQ(selected.failure().problem, FileFailure::Problem::cannotOpen);
  EXPECT_FALSE(folder.has("out"));
  FileResult<std::uint64_t> before = rewriteBeforeSlots(
      edit, "absent", "out", {{{tags::kCount, oneValue(10, 1)}, {tags::kDamage, SlotValues{}}}});
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.failure().problem, FileFailure::Problem::cannotOpen);
  EXPECT_FALSE(folder.has("out"));
}

TEST_F(TagRewriterTest, CopiesLargeInputsAcrossBufferBoundariesExactly) {
  // Tags that straddle the stream's internal buffer edges must be found like any other.
  TagBuilder input;
  TagBuilder expected;
  for (int i = 0; input.bytes().size() < 300000; ++i) {
    const std::string filler(static_cast<std::size_t>(i % 13), 'x');
    input.raw(filler).shortTag("Health", 20);
    expected.raw(filler).shortTag("Health", 9);
  }
  EXPECT_EQ(rewritePlainInFiles(input.bytes(), tags::kHealth, 9), expected.bytes());
  EXPECT_EQ(rewritePlain(input.bytes(), tags::kHealth, 9), expected.bytes());
}

}  // namespace
