#include "worldfile/TagMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TagBuilder.h"
#include "worldfile/ByteStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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
  using T = TagBuilder;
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
      // The three bytes before a name are all that count, wherever they stand.
      {"spelled out inside a text",
       tags::kHealth,
       T().stringTag("LevelName", std::string("a\x02\x06\0Health", 10)),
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
