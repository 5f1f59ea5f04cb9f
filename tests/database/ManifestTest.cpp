// The version a MANIFEST's edits make, edit by edit: tables added, moved to the next level,
// removed and added again under their numbers, each coming out with its own keys and size
// however the edits before it went; and a damaged edit, which changes no table.

#include "database/Manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "database/Encoding.h"
#include "database/InternalKey.h"
#include "platform/Errors.h"

namespace {

using database::Bytes;
using database::ByteSpan;

// A version edit, field by field.
class Edit {
 public:
  // The numbers every MANIFEST says.
  Edit& numbers() {
    field(2, 10);
    field(3, 100);
    field(4, 1000);
    return *this;
  }
  Edit& add(std::uint32_t level, std::uint64_t number, const std::string& smallest,
            const std::string& largest) {
    database::putVarint32(bytes_, 7);
    database::putVarint32(bytes_, level);
    database::putVarint64(bytes_, number);
    database::putVarint64(bytes_, number * 1000 + smallest.size());  // a size of its own
    database::putLengthPrefixed(bytes_, internalKey(smallest));
    database::putLengthPrefixed(bytes_, internalKey(largest));
    return *this;
  }
  Edit& remove(std::uint32_t level, std::uint64_t number) {
    database::putVarint32(bytes_, 6);
    database::putVarint32(bytes_, level);
    database::putVarint64(bytes_, number);
    return *this;
  }
  Edit& compactPointer(std::uint32_t level, const std::string& key) {
    database::putVarint32(bytes_, 5);
    database::putVarint32(bytes_, level);
    database::putLengthPrefixed(bytes_, internalKey(key));
    return *this;
  }
  // A field of a tag no MANIFEST has.
  Edit& damaged() {
    database::putVarint32(bytes_, 99);
    return *this;
  }
  ByteSpan bytes() const { return bytes_; }

 private:
  void field(std::uint32_t tag, std::uint64_t value) {
    database::putVarint32(bytes_, tag);
    database::putVarint64(bytes_, value);
  }
  static Bytes internalKey(const std::string& userKey) {
    Bytes key(userKey.begin(), userKey.end());
    database::putFixed64(key, std::uint64_t{7} << 8 | database::kValueType);
    return key;
  }

  Bytes bytes_;
};

struct EditsCase {
  std::string name;
  std::vector<Edit> edits;
  // Each level with tables, in the version's order: "L: number[smallest..largest]/size ...".
  std::string version;
};

std::ostream& operator<<(std::ostream& out, const EditsCase& edits) {
  return out << edits.name;
}

std::string describe(const database::DatabaseVersion& version) {
  std::string text;
  for (std::size_t level = 0; level < database::kLevels; ++level) {
    if (version.levels[level].empty()) {
      continue;
    }
    text += (text.empty() ? "" : " | ") + std::to_string(level) + ":";
    for (const database::TableFile& table : version.levels[level]) {
      text += " " + std::to_string(table.number) + "[" +
              std::string(database::userKeyOf(table.smallest)) + ".." +
              std::string(database::userKeyOf(table.largest)) + "]/" + std::to_string(table.size);
    }
  }
  return text;
}

class ManifestTest : public ::testing::TestWithParam<EditsCase> {};

TEST_P(ManifestTest, MakesTheVersionTheEditsSay) {
  database::VersionBuilder builder;
  for (const Edit& edit : GetParam().edits) {
    ASSERT_TRUE(builder.apply(edit.bytes()).ok());
  }
  platform::Result<database::DatabaseVersion> finished = std::move(builder).finish();
  ASSERT_TRUE(finished.ok());
  const database::DatabaseVersion& version = finished.value();
  EXPECT_EQ(describe(version), GetParam().version);
  EXPECT_EQ(version.logNumber, 10u);
  EXPECT_EQ(version.nextFileNumber, 100u);
  EXPECT_EQ(version.lastSequence, 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ManifestTest,
    ::testing::Values(
        EditsCase{"LevelZeroNewestFirstTheOthersByKey",
                  {Edit().numbers().add(0, 4, "d", "f").add(0, 5, "a", "z"),
                   Edit().add(1, 7, "m", "p").add(1, 6, "q", "t").add(1, 8, "a", "c")},
                  "0: 5[a..z]/5001 4[d..f]/4001 | 1: 8[a..c]/8001 7[m..p]/7001 6[q..t]/6001"},
        // A compaction that only moves a table down: removed at one level, added at the next
        // with the same keys, the next edit's compaction pointer in between.
        EditsCase{"MovedToTheNextLevel",
                  {Edit().numbers().add(0, 5, "a", "c").add(0, 6, "d", "f"),
                   Edit().compactPointer(0, "c").remove(0, 5).add(1, 5, "a", "c"),
                   Edit().remove(1, 5).add(2, 5, "a", "c")},
                  "0: 6[d..f]/6001 | 2: 5[a..c]/5001"},
        // Tables written anew for removed ones, with keys longer and shorter than theirs.
        EditsCase{"WrittenAgainWithOtherKeys",
                  {Edit().numbers().add(1, 1, "ab", "cd").add(1, 2, "mn", "op"),
                   Edit()
                       .remove(1, 1)
                       .remove(1, 2)
                       .add(2, 3, "a-much-longer-key", "b")
                       .add(2, 4, "x", "the-longest-key-of-them-all")},
                  "2: 3[a-much-longer-key..b]/3017 4[x..the-longest-key-of-them-all]/4001"},
        // As LevelDB applies an edit: its removals first, whatever the order of its fields.
        EditsCase{"AddedAndRemovedInOneEdit",
                  {Edit().numbers().add(1, 7, "a", "b"), Edit().add(1, 7, "c", "dd").remove(1, 7)},
                  "1: 7[c..dd]/7001"},
        EditsCase{"AddedAgainUnderItsNumber",
                  {Edit().numbers().add(3, 8, "a", "b"), Edit().add(3, 8, "ccc", "d")},
                  "3: 8[ccc..d]/8003"},
        EditsCase{"RemovedWhereItIsNot",
                  {Edit().numbers().add(0, 5, "a", "b"), Edit().remove(1, 5).remove(0, 9),
                   Edit().add(1, 9, "c", "d")},
                  "0: 5[a..b]/5001 | 1: 9[c..d]/9001"},
        EditsCase{"EveryTableRemoved",
                  {Edit().numbers().add(0, 5, "a", "b").add(4, 6, "c", "d"),
                   Edit().remove(0, 5).remove(4, 6)},
                  ""}),
    [](const ::testing::TestParamInfo<EditsCase>& param) { return param.param.name; });

// An edit damaged after the tables it adds and removes: it is told, and none of them changes.
TEST(ManifestDamageTest, ADamagedEditChangesNoTable) {
  database::VersionBuilder builder;
  ASSERT_TRUE(builder.apply(Edit().numbers().add(1, 5, "a", "b").bytes()).ok());
  EXPECT_EQ(builder.apply(Edit().remove(1, 5).add(1, 6, "c", "d").damaged().bytes()).error(),
            platform::kNotADatabase);
  platform::Result<database::DatabaseVersion> finished = std::move(builder).finish();
  ASSERT_TRUE(finished.ok());
  EXPECT_EQ(describe(finished.value()), "1: 5[a..b]/5001");
}

}  // namespace
