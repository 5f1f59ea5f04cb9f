#include "worldfile/TagMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "TagBuilder.h"
#include "worldfile/ByteStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using T = TagBuilder;
using namespace std::string_literals;

// Where a whole tag is completed: the index of the name's last byte, the field and the type.
struct Found {
  std::size_t at;
  std::size_t field;
  int type;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << "{" << found.at << ", field " << found.field << ", type " << found.type << "}";
}

std::vector<Found> feedAll(TagMatcher matcher, const Bytes& bytes) {
  std::vector<Found> found;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (matcher.feed(bytes[i])) {
      found.push_back({i, matcher.field(), matcher.type()});
    }
  }
  return found;
}

// The end of the last bytes written to the builder so far, as an index.
std::size_t last(const TagBuilder& tags) {
  return tags.bytes().size() - 1;
}

TEST(TagMatcherTest, FindsANameOnlyWhereItStandsWholeAfterAnAllowedTypeAndItsLength) {
  struct Case {
    std::string name;
    TagField field;
    TagBuilder bytes;
    std::vector<int> types;  // of the tags found, one for each
  };
  std::vector<Case> cases;
  for (std::uint8_t type = 0; type <= 10; ++type) {
    const bool integer = type >= T::kByte && type <= T::kLong;
    cases.push_back({"Slot of type " + std::to_string(type), tags::kSlot,
                     T().raw("x").head(type, "Slot").raw({9}),
                     integer ? std::vector<int>{type} : std::vector<int>{}});
    cases.push_back({"id of type " + std::to_string(type), tags::kId,
                     T().raw("x").head(type, "id").raw({9, 0}),
                     integer && type != T::kByte ? std::vector<int>{type} : std::vector<int>{}});
    cases.push_back({"LevelName of type " + std::to_string(type), tags::kLevelName,
                     T().raw("x").head(type, "LevelName").raw({0, 0}),
                     type == T::kString ? std::vector<int>{type} : std::vector<int>{}});
  }
  const std::vector<Case> more = {
      {"inside a longer name", tags::kGameType, T().intTag("ForceGameType", 1), {}},
      {"at the start of a longer name", tags::kSlot, T().byteTag("Slots", 1), {}},
      {"inside a text", tags::kHealth, T().stringTag("LevelName", "My Health Farm"), {}},
      {"length one too long", tags::kSlot, T().head(T::kByte, "Slot", 5).raw({9}), {}},
      {"length one too short", tags::kSlot, T().head(T::kByte, "Slot", 3).raw({9}), {}},
      {"length with a high byte", tags::kSlot, T().head(T::kByte, "Slot", 0x104).raw({9}), {}},
      {"other case", tags::kHealth, T().shortTag("health", 20), {}},
      {"the last bytes of the file", tags::kHealth, T().raw("x").head(T::kShort, "Health"), {2}},
      {"twice in a row", tags::kId, T().shortTag("id", 1).shortTag("id", 2), {2, 2}},
      {"with a broken name before it",
       tags::kSlot,
       T().raw({1, 4, 0}).raw("Sl").raw({1, 4, 0}).raw("Slot"),
       {1}},
      // The three bytes before a name are all that count, wherever they stand: in any text but
      // the level name's.
      {"spelled out inside a text",
       tags::kHealth,
       T().stringTag("Sign", std::string("a\x02\x06\0Health", 10)),
       {2}},
      // At the start of the file there is no type byte before the length.
      {"two bytes into the file", tags::kSlot, T().raw({4, 0}).raw("Slot"), {}},
      {"three bytes into the file", tags::kSlot, T().raw({1, 4, 0}).raw("Slot"), {1}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    std::vector<int> types;
    for (const Found& found : feedAll(TagMatcher(c.field), c.bytes.bytes())) {
      types.push_back(found.type);
    }
    EXPECT_EQ(types, c.types) << c.name;
  }
}

// The whole tags a matcher completes when the bytes come through scan() in pieces of `piece`
// bytes, as the streams hand them over.
std::vector<Found> scanInPieces(TagMatcher matcher, const Bytes& bytes, std::size_t piece) {
  std::vector<Found> found;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t size = std::min(piece, bytes.size() - start);
    const TagMatcher::Scan scan = matcher.scan(std::span(bytes).subspan(start, size));
    start += scan.fed;
    if (scan.matched) {
      found.push_back({start - 1, matcher.field(), matcher.type()});
    }
  }
  return found;
}

// A whole-looking tag of each of the tool's fields, as a player's level name may spell it.
std::string spelledTags() {
  const Bytes tags = T().shortTag("Health", 13)
                         .intTag("GameType", 1)
                         .byteTag("Slot", 12)
                         .shortTag("id", 276)
                         .byteTag("Count", 64)
                         .intTag("SpawnX", 9)
                         .bytes();
  return std::string(tags.begin(), tags.end());
}

// The level name is a text the player chose: whatever it spells, no tag is found inside it, a
// "LevelName" included, in every scan and whatever the scan looks for. Its length says where it
// ends, or the end of the file does.
TEST(TagMatcherTest, NoTagIsFoundInsideTheLevelNamesText) {
  const std::string inner = "\x08\x09"s + '\0' + "LevelName\xff\xff" + spelledTags();
  struct Case {
    std::string name;
    TagBuilder bytes;
    std::vector<std::size_t> found;  // the fields found, in order
  };
  // The fields are looked for all at once: 0 Health, 1 GameType, 2 Slot, 3 id, 4 Count,
  // 5 LevelName.
  const std::vector<Case> cases = {
      {"every field spelled in the name", T().stringTag("LevelName", spelledTags()), {5}},
      {"and the real tags after it",
       T().stringTag("LevelName", spelledTags()).shortTag("Health", 20).byteTag("Slot", 9),
       {5, 0, 2}},
      {"the same in another text", T().stringTag("Sign", spelledTags()), {0, 1, 2, 3, 4}},
      // Its length, 0xFFFF, would hide the real Health after the outer name.
      {"a LevelName inside the name",
       T().stringTag("LevelName", inner).shortTag("Health", 20),
       {5, 0}},
      {"an empty name", T().stringTag("LevelName", "").shortTag("Health", 20), {5, 0}},
      {"a name cut by the end of the file",
       T().head(T::kString, "LevelName").raw({100, 0}).raw(spelledTags()),
       {5}},
      {"a length cut by the end of the file", T().head(T::kString, "LevelName").raw({100}), {5}},
      // The text's last bytes are the type and length of the name right after it.
      {"a name whose head ends the text",
       T().stringTag("LevelName", "ab\x02\x06"s + '\0').raw("Health").raw({20, 0}),
       {5, 0}},
      {"a LevelName of another type holds no text",
       T().head(T::kInt, "LevelName").raw({0, 0, 0, 0}).shortTag("Health", 20),
       {0}},
  };
  for (const Case& c : cases) {
    const TagMatcher matcher(
        {tags::kHealth, tags::kGameType, tags::kSlot, tags::kId, tags::kCount, tags::kLevelName});
    std::vector<std::size_t> fields;
    for (const Found& found : feedAll(matcher, c.bytes.bytes())) {
      fields.push_back(found.field);
    }
    EXPECT_EQ(fields, c.found) << c.name;
    for (std::size_t piece : {1u, 2u, 3u, 7u, 1000u}) {
      EXPECT_EQ(scanInPieces(matcher, c.bytes.bytes(), piece), feedAll(matcher, c.bytes.bytes()))
          << c.name << ", scanned " << piece << " bytes at a time";
    }
    // A scan that does not look for the level name passes over its text all the same.
    for (std::size_t field = 0; field < 5; ++field) {
      TagMatcher one(
          {tags::kHealth, tags::kGameType, tags::kSlot, tags::kId, tags::kCount, tags::kLevelName});
      one.searchOnly(field);
      std::vector<std::size_t> alone;
      for (std::size_t f : c.found) {
        if (f == field) {
          alone.push_back(f);
        }
      }
      std::vector<std::size_t> foundAlone;
      for (const Found& found : feedAll(one, c.bytes.bytes())) {
        foundAlone.push_back(found.field);
      }
      EXPECT_EQ(foundAlone, alone) << c.name << ", looking for field " << field << " alone";
    }
  }
}

// A value's bytes go by unsearched, but a level name that starts among them is still the
// level name: every scan passes over the same text, whichever values it steps over.
TEST(TagMatcherTest, ALevelNameStartingInAPassedValueIsStillText) {
  // An int value whose last bytes are the head of a "LevelName" and its first letter.
  const Bytes value = {8, 9, 0, 'L'};
  const Bytes rest = T().raw("evelName")
                         .raw({12, 0})
                         .raw(T().shortTag("Health", 5).bytes())
                         .raw("xx")
                         .shortTag("Health", 7)
                         .bytes();
  for (bool passed : {true, false}) {
    TagMatcher matcher(tags::kHealth);
    for (std::uint8_t byte : value) {
      if (passed) {
        matcher.pass(byte);
      } else {
        matcher.feed(byte);
      }
    }
    const std::vector<Found> found = feedAll(matcher, rest);
    ASSERT_EQ(found.size(), 1u) << (passed ? "passed" : "fed");
    EXPECT_EQ(found[0].at, rest.size() - 3) << (passed ? "passed" : "fed");
  }
}

TEST(TagMatcherTest, TellsWhichOfSeveralFieldsAndWhereItsNameEnds) {
  TagBuilder world;
  world.intTag("SpawnY", 5);
  const std::size_t spawnY = last(world) - 4;
  world.intTag("SpawnWithout", 1).longTag("SpawnX", -3);
  const std::size_t spawnX = last(world) - 8;
  world.byteTag("SpawnQ", 0).shortTag("SpawnZ", 7);
  const std::size_t spawnZ = last(world) - 2;
  const TagMatcher matcher({tags::kSpawnX, tags::kSpawnY, tags::kSpawnZ});
  EXPECT_EQ(feedAll(matcher, world.bytes()),
            (std::vector<Found>{{spawnY, 1, 3}, {spawnX, 0, 4}, {spawnZ, 2, 2}}));
}

TEST(TagMatcherTest, FindsOnlyTheFieldsSearchedFor) {
  TagBuilder world;
  world.byteTag("Slot", 9).shortTag("id", 4);
  TagMatcher matcher({tags::kSlot, tags::kId});
  matcher.searchOnly(1);
  EXPECT_EQ(feedAll(matcher, world.bytes()), (std::vector<Found>{{last(world) - 2, 1, 2}}));
  matcher.searchOnly(0);
  EXPECT_EQ(feedAll(matcher, world.bytes()), (std::vector<Found>{{6, 0, 1}}));
  matcher.searchAll();
  EXPECT_EQ(feedAll(matcher, world.bytes()).size(), 2u);
}

// A value's bytes go by unsearched, but they are bytes of the file: the look-behind of what
// follows.
TEST(TagMatcherTest, PassedBytesAreLookBehindButNeverPartOfAName) {
  const Bytes count = TagBuilder().head(TagBuilder::kByte, "Count").bytes();
  TagMatcher matcher({tags::kCount, tags::kSlot});
  for (std::uint8_t byte : count) {
    matcher.feed(byte);
  }
  // Count's value 3 and the bytes 4, 0 make a head for "Slot" of type 3.
  matcher.pass(3);
  const Bytes rest = TagBuilder().raw({4, 0}).raw("Slot").bytes();
  EXPECT_EQ(feedAll(matcher, rest), (std::vector<Found>{{5, 1, 3}}));

  // The start of "id", a short's.
  const Bytes partialId = {2, 2, 0, 'i'};
  TagMatcher passedName(tags::kId);
  for (std::uint8_t byte : partialId) {
    passedName.feed(byte);
  }
  passedName.pass('d');
  EXPECT_FALSE(passedName.feed('d'));
}

TEST(TagMatcherTest, TheEndOfTheFileBreaksAPartialMatch) {
  const Bytes partialId = {2, 2, 0, 'i'};
  TagMatcher matcher(tags::kId);
  for (std::uint8_t byte : partialId) {
    EXPECT_FALSE(matcher.feed(byte));
  }
  EXPECT_FALSE(matcher.feed(ByteStream::kEndOfFile));
  EXPECT_FALSE(matcher.feed('d'));
}

}  // namespace
