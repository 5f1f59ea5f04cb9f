#include "worldfile/TagRewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadHere.h"
#include "ScratchFolder.h"
#include "worldfile/EditFiles.h"

namespace {

using SlotValues = std::array<ValueBytes, 46>;

std::string str(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class TagRewriterTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
  LoadedWorld world = loadHere();

  std::string rewritePlain(const std::string& input, std::string_view tag, int value) {
    folder.write("in", toBytes(input));
    EditFiles edit(world, "out");
    EXPECT_TRUE(rewriteAfterTag(edit, "in", "out", tag, value).ok());
    return str(folder.read("out"));
  }

  std::string rewriteSlots(const std::string& input, const SlotValues& values,
                           std::string_view valueTag) {
    folder.write("in", toBytes(input));
    EditFiles edit(world, "out");
    EXPECT_TRUE(rewriteSelected(edit, "in", "out", values, valueTag).ok());
    return str(folder.read("out"));
  }
};

TEST_F(TagRewriterTest, ReplacesTheByteAfterEveryOccurrenceOfTheTag) {
  struct Case {
    std::string input;
    int value;
    std::string output;
  };
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"no tag here", 7, "no tag here"},
      {"", 7, ""},
      {"Health\x14rest", 255, "Health\xffrest"},
      {"aHealth\x14\x00Health\x14\x00z"s, 0, "aHealth\x00\x00Health\x00\x00z"s},
      {"Health", 9, "Health\x09"},          // a tag at the very end gets its byte
      {"HHealth\x14", 9, "HHealth\x14"},    // restart rule: no match
      {"Health\x14", 0x1FF, "Health\xff"},  // low 8 bits
      {"Health\x14", -1, "Health\xff"},
      {"HealthHealth\x01", 2,
       "Health\x02"
       "ealth\x01"},  // the value byte is not searched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewritePlain(c.input, "Health", c.value), c.output) << c.input;
  }
}

SlotValues oneValue(int slot, std::initializer_list<std::uint8_t> bytes) {
  SlotValues values{};
  ValueBytes value;
  for (std::uint8_t b : bytes) {
    value.bytes[value.length++] = b;
  }
  values[static_cast<std::size_t>(slot)] = value;
  return values;
}

TEST_F(TagRewriterTest, RewritesTheValueTagAfterChosenSlotsOnly) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string input;
    SlotValues values;
    std::string valueTag;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", "Slot\x0aid\x01\x00"s, SlotValues{}, "id", "Slot\x0aid\x01\x00"s},
      {"chosen slot", "Slot\x0aid\x01\x00Slot\x0bid\x01\x00"s, oneValue(10, {4, 1}), "id",
       "Slot\x0aid\x04\x01Slot\x0bid\x01\x00"s},
      {"count tag", "Slot\x09xxCount\x05"s, oneValue(9, {40}), "Count", "Slot\x09xxCount\x28"},
      {"chosen slot without a value tag", "Slot\x0axyz"s, oneValue(10, {4, 1}), "id",
       "Slot\x0axyz"s},
      {"slot tag at the very end", "abSlot"s, oneValue(10, {4, 1}), "id", "abSlot"s},
      {"value tag at the very end", "Slot\x0aid"s, oneValue(10, {4, 1}), "id",
       "Slot\x0aid\x04\x01"s},
      {"ends inside the value", "Slot\x0aid\x07"s, oneValue(10, {4, 1}), "id",
       "Slot\x0aid\x04\x01"s},
      {"inner slot tags are not examined", "Slot\x0a.Slot\x0a.id\x01\x00id\x02\x00"s,
       oneValue(10, {9, 0}), "id", "Slot\x0a.Slot\x0a.id\x09\x00id\x02\x00"s},
      {"stray i before id", "Slot\x0aiXid\x01\x00tail"s, oneValue(10, {5, 0}), "id",
       "Slot\x0aiXid\x05\x00tail"s},
      {"slot bytes past the table", "Slot\x2eid\x01\x00Slot\xffid\x01\x00"s, SlotValues{}, "id",
       "Slot\x2eid\x01\x00Slot\xffid\x01\x00"s},
      {"restart rule on Slot", "SSlot\x0aid\x01\x00"s, oneValue(10, {4, 1}), "id",
       "SSlot\x0aid\x01\x00"s},
      {"selected again after the value", "Slot\x0aid\x01\x00Slot\x0aid\x02\x00"s,
       oneValue(10, {7, 0}), "id", "Slot\x0aid\x07\x00Slot\x0aid\x07\x00"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewriteSlots(c.input, c.values, c.valueTag), c.output) << c.name;
  }
}

TEST_F(TagRewriterTest, AMissingInputCreatesNoOutput) {
  EditFiles edit(world, "out");
  OrFailure<std::uint64_t> plain = rewriteAfterTag(edit, "absent", "out", "Health", 1);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.failure().problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(plain.failure().fileName, "absent");
  EXPECT_EQ(describe(plain.failure()), "Could not open absent: No such file or directory \n");
  EXPECT_FALSE(folder.has("out"));
  OrFailure<std::uint64_t> selected = rewriteSelected(edit, "absent", "out", SlotValues{}, "id");
  ASSERT_FALSE(selected.ok());
  EXPECT_EQ(selected.failure().problem, FileOutcome::Problem::cannotOpen);
  EXPECT_FALSE(folder.has("out"));
}

TEST_F(TagRewriterTest, CopiesLargeInputsAcrossBufferBoundariesExactly) {
  // Tags that straddle the stream's internal buffer edges must be found like any other.
  std::string input;
  std::string expected;
  for (int i = 0; input.size() < 300000; ++i) {
    std::string filler(static_cast<std::size_t>(i % 13), 'x');
    input += filler + "Health\x14";
    expected += filler + "Health\x09";
  }
  EXPECT_EQ(rewritePlain(input, "Health", 9), expected);
}

}  // namespace
