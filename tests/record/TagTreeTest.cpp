/*
 * Checks that tag files are read into trees and written back without losing a byte, and that
 * broken ones are refused with a reason and a place. Fixtures are fetched by name, parsed and
 * compared with trees spelled out in code, which also fixes how lists, raw bits and trailing bytes
 * are held. Lookup and edits are tested on such trees. The refusal tests then cut good records
 * short and build bad ones by hand, with offsets counted from the first byte.
 */
#include "record/TagTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RecordFixtures.h"
#include "TagBuilder.h"

namespace {

using tagtree::ByteArray;
using tagtree::Compound;
using tagtree::DoubleBits;
using tagtree::FloatBits;
using tagtree::IntArray;
using tagtree::List;
using tagtree::LongArray;
using tagtree::Parsed;
using tagtree::ParseFailure;
using tagtree::Tag;
using tagtree::Tree;
using tagtree::Type;
using Problem = ParseFailure::Problem;
using T = TagBuilder;

// A list holds its element type as a plain byte, not as a Type, so that it can keep types the enum
// does not know, such as 200.
constexpr std::uint8_t kListType = static_cast<std::uint8_t>(Type::kList);

// Builds the whole set of fixtures on each call and returns a copy of one. A name that matches
// none fails the test and gives empty bytes, which then fail to parse as well.
Bytes fixtureNamed(const std::string& name) {
  for (const RecordFixture& fixture : recordFixtures()) {
    if (fixture.name == name) {
      return fixture.bytes;
    }
  }
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

// Hands back an empty tree after a recorded failure, so a caller that indexes into the fields
// should first assert their number.
Tree treeOf(const Bytes& bytes) {
  Parsed parsed = tagtree::parse(bytes);
  if (!parsed.ok()) {
    ADD_FAILURE() << describe(parsed.failure());
    return {};
  }
  return parsed.value();
}

Bytes rooted(const TagBuilder& tags) {
  return T().compoundTag("").raw(tags.bytes()).end().bytes();
}

// Trees are not compared here: if the bytes come back equal, nothing was dropped or normalised on
// the way, whatever the tree looks like inside. The assertion ends the test at the first fixture
// that does not parse, because there is no value to write.
TEST(TagTreeTest, EveryFixtureIsWrittenBackByteForByte) {
  for (const RecordFixture& fixture : recordFixtures()) {
    const Parsed parsed = tagtree::parse(fixture.bytes);
    ASSERT_TRUE(parsed.ok()) << fixture.name << ": " << describe(parsed.failure());
    EXPECT_EQ(tagtree::serialise(parsed.value()), fixture.bytes) << fixture.name;
  }
}

// The fixture "every tag type" as a tree made in code: reading its bytes gives this tree, and
// writing this tree gives its bytes.
TEST(TagTreeTest, ReadsAndWritesEveryTypeWithItsValue) {
  // Floats are held as bits because a NaN is not equal to itself, and negative zero equals zero:
  // compared as numbers, a lost payload or sign would go unseen. 0x80000000 is the -0.0f of the
  // fixture.
  Tree tree;
  tree.root.fields = {
      {"byte", std::int8_t{-3}},
      {"short", std::int16_t{-2}},
      {"int", std::int32_t{-1}},
      {"long", std::numeric_limits<std::int64_t>::min()},
      {"float", FloatBits::of(1.5f)},
      {"double", DoubleBits::of(-2.25)},
      {"nan", FloatBits{0x7FA00001}},
      {"dnan", DoubleBits{0xFFF8000000000123}},
      {"zero", FloatBits{0x80000000}},
      {"bytes", ByteArray{0, 0x80, 0xFF}},
      {"string", std::string("text")},
      {"ints", List{3, {std::int32_t{7}, std::int32_t{-1}}, 0}},
      {"compound", Compound{{{"inner", std::int8_t{1}}}}},
      {"intArray", IntArray{1, -1, std::numeric_limits<std::int32_t>::max()}},
      {"longArray", LongArray{std::numeric_limits<std::int64_t>::max(), -5}},
  };
  // Reading and writing are checked apart, so an error that both make in the same way cannot
  // cancel out as it could in a round trip.
  const Bytes bytes = fixtureNamed("every tag type");
  EXPECT_EQ(treeOf(bytes), tree);
  EXPECT_EQ(tagtree::serialise(tree), bytes);
}

// The third value of a list is the count of a list of end tags, which has no elements to count.
// For other element types it stays 0 and the number of elements is the count, so it must be kept
// for "endCounted" and "endNegative" to be written back as 7 and 0xFFFFFFFF.
TEST(TagTreeTest, KeepsListsOfListsAndEmptyListsAsWritten) {
  Tree lists;
  lists.root.fields = {
      {"lists", List{kListType,
                     {List{2, {std::int16_t{1}, std::int16_t{-1}}, 0},
                      List{10, {Compound{{{"s", std::string("x")}}}}, 0}, List{0, {}, 0}},
                     0}},
      {"deeper",
       List{kListType, {List{kListType, {List{1, {std::int8_t{9}}, 0}, List{8, {}, 0}}, 0}}, 0}},
  };
  EXPECT_EQ(treeOf(fixtureNamed("lists of lists")), lists);

  Tree empty;
  empty.root.fields = {
      {"end", List{0, {}, 0}},
      {"endCounted", List{0, {}, 7}},
      {"endNegative", List{0, {}, 0xFFFFFFFF}},
      {"ints", List{3, {}, 0}},
      {"compounds", List{10, {}, 0}},
      {"unknownType", List{200, {}, 0}},
      {"noBytes", ByteArray{}},
      {"noInts", IntArray{}},
      {"noLongs", LongArray{}},
      {"emptyCompound", Compound{}},
  };
  EXPECT_EQ(treeOf(fixtureNamed("empty lists")), empty);
}

// Names and strings are neither checked nor converted as text: zero bytes, invalid UTF-8 and
// repeated names stay as they are, and the order of the fields is kept.
TEST(TagTreeTest, KeepsNamesStringsAndTrailingBytesAsRawBytes) {
  const Tree odd = treeOf(fixtureNamed("odd names and strings"));
  // Fatal, since the lines below index into the fields.
  ASSERT_EQ(odd.root.fields.size(), 5u);
  EXPECT_EQ(odd.root.fields[0].value, Tag(std::string("\xFF\xFE\x00\xC3", 4)));
  EXPECT_EQ(odd.root.fields[1].name, "raw");
  EXPECT_EQ(odd.root.fields[2].name, "");
  EXPECT_EQ(odd.root.fields[3].name, std::string("\x00\xFF:", 3));
  EXPECT_EQ(*odd.root.findAs<std::string>("raw"), std::string("\xFF\xFE\x00\xC3", 4))
      << "the first of two fields of one name";

  EXPECT_EQ(treeOf(fixtureNamed("named root")).rootName, "root name");
  const Tree trailing = treeOf(fixtureNamed("bytes after the root"));
  EXPECT_EQ(trailing.trailing, (ByteArray{0x0A, 0x00, 'g', 'a', 'r', 'b', 'a', 'g', 'e'}));
}

// A string step picks a field of a compound and a number an element of a list. {"lists", 1, 0,
// "s"} takes the second inner list, its first compound and the field "s" in it, which is "x".
TEST(TagTreeTest, LooksUpFieldsAndElementsByPath) {
  const Tree tree = treeOf(fixtureNamed("lists of lists"));
  EXPECT_EQ(*tagtree::lookupAs<std::string>(tree.root, {"lists", 1, 0, "s"}), "x");
  EXPECT_EQ(*tagtree::lookupAs<std::int8_t>(tree.root, {"deeper", 0, 0, 0}), 9);
  EXPECT_EQ(tagtree::lookup(tree.root, {"deeper", 0, 1})->type(), Type::kList);
  // The pointers point into the tree, which has to outlive them and stay unchanged meanwhile.
  struct Miss {
    std::string name;
    const Tag* found;
  };
  // A step that does not fit what it stands on gives nullptr, not an error. {"lists", 0, 0, 0}
  // reaches the short 1 after three steps and has nowhere to go with the fourth. An empty path
  // finds nothing, not the root.
  const std::vector<Miss> misses = {
      {"no such field", tagtree::lookup(tree.root, {"missing"})},
      {"an index past the end", tagtree::lookup(tree.root, {"lists", 3})},
      {"a negative index", tagtree::lookup(tree.root, {"lists", -1})},
      {"a name in a list", tagtree::lookup(tree.root, {"lists", "s"})},
      {"an index in a compound", tagtree::lookup(tree.root, {"lists", 1, 0, 0})},
      {"a step into a short", tagtree::lookup(tree.root, {"lists", 0, 0, 0})},
      {"an empty path", tagtree::lookup(tree.root, {})},
  };
  for (const Miss& miss : misses) {
    EXPECT_EQ(miss.found, nullptr) << miss.name;
  }
  EXPECT_EQ(tagtree::lookupAs<std::int16_t>(tree.root, {"lists", 1, 0, "s"}), nullptr)
      << "a string is not a short";
}

// The type of a tag follows from its value, so assigning a short to "a" changes the type byte
// written for it. Edited fields keep their place and a new one goes last.
TEST(TagTreeTest, AnEditedTreeIsWrittenWithTheEditsAlone) {
  Tree tree = treeOf(rooted(T().byteTag("a", 1).stringTag("b", "old").intTag("c", 3)));
  *tagtree::lookupAs<std::string>(tree.root, {"b"}) = "new text";
  *tree.root.find("a") = Tag(std::int16_t{-2});
  EXPECT_TRUE(tree.root.remove("c"));
  EXPECT_FALSE(tree.root.remove("c"));
  tree.root.fields.push_back({"d", List{5, {FloatBits::of(2.0f)}, 0}});
  EXPECT_EQ(tagtree::serialise(tree),
            rooted(T().shortTag("a", -2).stringTag("b", "new text").floatListTag("d", {2.0f})));
}

// The bytes of a fixture cut short: at every byte, or for a long one at every 97th byte and
// every byte of its last 300.
std::vector<std::size_t> cutsOf(const Bytes& bytes) {
  // The full length is left out, as it is no cut. The sparse steps are for the fixture with a
  // string of 65535 bytes, where parsing at each length would repeat nearly the same case tens of
  // thousands of times; its last bytes are still cut one by one.
  std::vector<std::size_t> cuts;
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    if (bytes.size() < 20000 || length % 97 == 0 || length + 300 > bytes.size()) {
      cuts.push_back(length);
    }
  }
  return cuts;
}

TEST(TagTreeTest, EveryCutOfAFixtureIsRefused) {
  // One player record of each kind (the others repeat their layout), the other fixtures but
  // those with trailing bytes (a cut inside them leaves a whole tag file), and nesting not quite
  // as deep as the limit, which needs no cut at each of its repeated bytes.
  std::vector<RecordFixture> cut = {{"compounds 40 deep", nestedRecord(40, false)},
                                    {"lists 40 deep", nestedRecord(40, true)}};
  // The reference is not const, so the fixtures can be moved out of the temporary vector, which
  // lives until the loop ends.
  for (RecordFixture& fixture : recordFixtures()) {
    const bool repeats =
        fixture.name.find("deep") != std::string::npos || fixture.name == "numeric ids, 54 slots" ||
        fixture.name == "no health attribute" || fixture.name == "Max below the health";
    if (!repeats && !fixture.trailing) {
      cut.push_back(std::move(fixture));
    }
  }
  for (const RecordFixture& fixture : cut) {
    for (std::size_t length : cutsOf(fixture.bytes)) {
      const Parsed parsed = tagtree::parse(std::span(fixture.bytes.data(), length));
      ASSERT_FALSE(parsed.ok()) << fixture.name << " cut at " << length;
      const ParseFailure failure = parsed.failure();
      // The reason depends on where the cut falls: inside a number or before an end tag the record
      // is cut short, while after a length whose bytes are now missing the length runs past the
      // end. Nothing left at all is its own problem. Any other reason would mean the reader took
      // missing bytes for content.
      EXPECT_TRUE(failure.problem == Problem::kCutShort ||
                  failure.problem == Problem::kLengthPastEnd ||
                  (length == 0 && failure.problem == Problem::kEmpty))
          << fixture.name << " cut at " << length << ": " << describe(failure);
      // An offset may equal the length, when reading stops right at the end, but must not point
      // beyond the bytes given.
      EXPECT_LE(failure.offset, length) << fixture.name;
    }
  }
}

// A root compound holding one tag of this type and name "v", then the bytes.
Bytes oneTag(std::uint8_t type, std::initializer_list<std::uint8_t> bytes) {
  return T().compoundTag("").head(type, "v").raw(bytes).bytes();
}

// Nested lists far deeper than any limit: only their heads, nothing inside the deepest.
Bytes endlesslyNestedLists() {
  T t;
  t.compoundTag("").listTag("l", T::kList, 1);
  for (int i = 0; i < 100000; ++i) {
    t.raw({T::kList, 1, 0, 0, 0});
  }
  return t.bytes();
}

// A bad length is reported where it starts: byte 7 for an array, 8 for a list, whose type byte
// comes first. Data that just ends is reported at the end, so a long cut after 3 bytes gives 7 + 3
// = 10. Nesting is reported where the contents of the level too many begin: after the root's 3
// bytes and 512 heads of 4 bytes for compounds, or 511 lists of 5 bytes after byte 7.
TEST(TagTreeTest, RefusesGarbageWithItsReasonAndPlace) {
  // Lengths must be checked before anything is allocated or multiplied in 32 bits: 0x20000001
  // longs need 2^32 + 8 bytes. A list's count is weighed against the least its elements can take,
  // so two inner lists need 2 * 5 = 10 bytes where 6 are left. A negative count is refused before
  // the unknown type 99 matters, and type 13 in a list matters once there is an element.
  struct Case {
    std::string name;
    Bytes bytes;
    Problem problem;
    std::size_t offset;
  };
  // The value of oneTag's tag starts at byte 7.
  const std::vector<Case> cases = {
      {"nothing", {}, Problem::kEmpty, 0},
      {"a string first", T().stringTag("", "x").bytes(), Problem::kRootNotCompound, 0},
      {"no end", T().compoundTag("").byteTag("a", 1).bytes(), Problem::kCutShort, 8},
      {"a cut number", oneTag(T::kLong, {1, 2, 3}), Problem::kCutShort, 10},
      {"a name's length past the end", T().compoundTag("").raw({1, 0xFF, 0xFF, 'a'}).bytes(),
       Problem::kLengthPastEnd, 4},
      {"a string's length past the end", oneTag(T::kString, {0xFF, 0xFF, 'a', 'b', 0}),
       Problem::kLengthPastEnd, 7},
      {"a huge byte array", oneTag(T::kByteArray, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 0}),
       Problem::kLengthPastEnd, 7},
      {"an int array one short", oneTag(T::kIntArray, {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}),
       Problem::kLengthPastEnd, 7},
      {"a long array whose bytes overflow", oneTag(T::kLongArray, {1, 0, 0, 0x20, 0, 0, 0}),
       Problem::kLengthPastEnd, 7},
      {"a huge list of compounds", oneTag(T::kList, {T::kCompound, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}),
       Problem::kLengthPastEnd, 8},
      {"a list of lists with too few bytes",
       oneTag(T::kList, {T::kList, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}), Problem::kLengthPastEnd, 8},
      {"a negative byte array", oneTag(T::kByteArray, {0xFF, 0xFF, 0xFF, 0xFF, 0}),
       Problem::kNegativeLength, 7},
      {"a negative list of ints", oneTag(T::kList, {T::kInt, 0, 0, 0, 0x80, 0}),
       Problem::kNegativeLength, 8},
      {"a negative empty list of an unknown type", oneTag(T::kList, {99, 0xFE, 0xFF, 0xFF, 0xFF}),
       Problem::kNegativeLength, 8},
      {"type 13", T().compoundTag("").head(13, "v").raw({0, 0}).bytes(), Problem::kUnknownType, 3},
      {"type 255 after a tag", T().compoundTag("").byteTag("a", 1).raw({0xFF, 0, 0, 0}).bytes(),
       Problem::kUnknownType, 8},
      {"a list of type 13 with an element", oneTag(T::kList, {13, 1, 0, 0, 0, 0, 0}),
       Problem::kUnknownType, 7},
      {"compounds 513 deep", nestedRecord(513, false), Problem::kTooDeep, 3 + 512 * 4},
      {"lists 513 deep", nestedRecord(513, true), Problem::kTooDeep, 7 + 511 * 5},
      {"lists 100000 deep", endlesslyNestedLists(), Problem::kTooDeep, 7 + 511 * 5},
  };
  for (const Case& c : cases) {
    const Parsed parsed = tagtree::parse(c.bytes);
    ASSERT_FALSE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.failure().problem, c.problem) << c.name << ": " << describe(parsed.failure());
    EXPECT_EQ(parsed.failure().offset, c.offset) << c.name;
  }
}

// The wording is fixed exactly. An empty record and a wrong root have no offset in their text,
// since their place is always the start; the others name the byte.
TEST(TagTreeTest, DescribesEachFailure) {
  struct Case {
    ParseFailure failure;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{Problem::kEmpty, 0}, "the record is empty"},
      {{Problem::kRootNotCompound, 0}, "the record does not start with a compound tag"},
      {{Problem::kCutShort, 57}, "the record ends inside a tag at byte 57"},
      {{Problem::kLengthPastEnd, 8}, "the length at byte 8 runs past the end of the record"},
      {{Problem::kNegativeLength, 9}, "the length at byte 9 is negative"},
      {{Problem::kUnknownType, 3}, "the tag type at byte 3 is unknown"},
      {{Problem::kTooDeep, 2051}, "the tags at byte 2051 are nested more than 512 deep"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(c.failure), c.text);
  }
}

}  // namespace
