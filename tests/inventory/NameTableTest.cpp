/*
 * Checks NameTable in both directions against the lists in GameNames.h and against itself: from an
 * id to its name or identifier, and from a typed name or an identifier back to an id. Blocks have
 * the ids 0 to 255, items those from 256 up. Where a block and an item share a name, the typed
 * name resolves to the block, whereas an identifier such as bed resolves to the item an inventory
 * holds. Several sweeps over the ids also check a count, so that a table or list that lost entries
 * can't pass unnoticed.
 */
#include "inventory/NameTable.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "GameNames.h"

namespace {

constexpr std::string_view kNoData = "NO DATA";

// nameOf gives text for some unnamed ids too, so both the placeholder and the empty text have to
// be ruled out.
bool isRealName(std::string_view entry) {
  return !entry.empty() && entry != kNoData;
}

// Every id without a name is "NO DATA" among the blocks and among the items up to here; the
// items after it are empty text.
constexpr int kLastNoDataItem = 358;

TEST(NameTableTest, EveryEntryIsTheNameOfItsIdNoDataOrEmpty) {
  const std::map<int, std::string> names = namesById();
  // A shortened list would turn lost names into expected placeholders, so its size is fixed before
  // the loop relies on it.
  ASSERT_EQ(names.size(), 204u);
  const NameTable table;
  for (int id = 0; id < NameTable::kSize; ++id) {
    std::string expected;
    const auto named = names.find(id);
    if (named != names.end()) {
      expected = named->second;
    } else if (id <= kLastNoDataItem) {
      expected = kNoData;
    }
    EXPECT_EQ(table.nameOf(id), expected) << "id " << id;
    EXPECT_EQ(table.isNamed(id), named != names.end()) << "id " << id;
  }
  // The ids just outside both ends must be answered with false.
  EXPECT_FALSE(table.isNamed(-1));
  EXPECT_FALSE(table.isNamed(NameTable::kSize));
}

TEST(NameTableTest, EachHalfHasExpectedMixOfNamesPlaceholdersAndBlanks) {
  struct Expected {
    int first;
    int last;
    int names;
    int noData;
    int empty;
  };
  // A row's three counts add up to its 256 ids: 103 + 153 + 0 and 101 + 14 + 141. Items 359 to 511
  // are 153 ids, of which 141 are empty, so 12 are named; the other 89 named items lie at 256 to
  // 358.
  const Expected halves[] = {
      {0, 255, 103, 153, 0},
      {256, 511, 101, 14, 141},
  };
  const NameTable table;
  for (const auto& half : halves) {
    int names = 0;
    int noData = 0;
    int empty = 0;
    for (int id = half.first; id <= half.last; ++id) {
      const auto entry = table.nameOf(id);
      if (entry.empty()) {
        ++empty;
      } else if (entry == kNoData) {
        ++noData;
      } else {
        ++names;
      }
    }
    SCOPED_TRACE(half.first);
    EXPECT_EQ(names, half.names);
    EXPECT_EQ(noData, half.noData);
    EXPECT_EQ(empty, half.empty);
  }
}

TEST(NameTableTest, LookupMatchesExactNamesOnly) {
  // Case and trailing spaces count. The placeholder is refused whole as well as by its parts, so
  // typing it can't choose an unnamed id.
  const struct {
    std::string_view word;
    std::optional<int> id;
  } cases[] = {
      {"Stone", 1},
      {"stone", std::nullopt},
      {"Stone ", std::nullopt},
      {"Seeds", 59},
      {"Cake", 354},
      {"CakeBlock", 92},
      {"NOTHING", 0},
      {".name", 255},
      {"Jacko'Lantern", 91},
      {"IronShovel", 256},
      {"BeetrootSoup", 459},
      {"NO", std::nullopt},
      {"DATA", std::nullopt},
      {"NO DATA", std::nullopt},
      {"", std::nullopt},
  };
  const NameTable table;
  for (const auto& c : cases) {
    EXPECT_EQ(table.lookupName(c.word), c.id) << "word: \"" << c.word << "\"";
  }
}

TEST(NameTableTest, NamesInBothHalvesResolveToTheBlock) {
  const NameTable table;
  for (const auto& shared : kSharedNames) {
    SCOPED_TRACE(shared.name);
    EXPECT_EQ(table.nameOf(shared.blockId), shared.name);
    EXPECT_EQ(table.nameOf(shared.itemId), shared.name);
    EXPECT_EQ(table.lookupName(shared.name), shared.blockId);
  }
}

TEST(NameTableTest, DisplayNameUsesItemHalfOnlyWhenHighByteIsOne) {
  // The id is low + 256 when high is 1, and low alone otherwise: bytes 4, 1 give 260 (Apple),
  // while 1, 2 and 1, 255 give 1 (Stone). Bytes 105, 1 give 361, whose entry is empty.
  const struct {
    int low;
    int high;
    std::string_view name;
  } cases[] = {
      {4, 1, "Apple"},   {4, 0, "Cobblestone"}, {1, 0, "Stone"},   {1, 2, "Stone"},
      {1, 255, "Stone"}, {88, 2, "NO DATA"},    {105, 1, ""},      {255, 1, ""},
      {255, 0, ".name"}, {0, 1, "IronShovel"},  {0, 0, "NOTHING"}, {203, 1, "BeetrootSoup"},
  };
  const NameTable table;
  for (const auto& c : cases) {
    EXPECT_EQ(table.displayName(c.low, c.high), c.name) << "bytes " << c.low << ", " << c.high;
  }
}

TEST(NameTableTest, EveryNameLooksUpToItsOwnIdExceptSharedItems) {
  std::map<int, int> sharedItemToBlock;
  for (const auto& shared : kSharedNames) {
    sharedItemToBlock[shared.itemId] = shared.blockId;
  }
  const NameTable table;
  int checked = 0;
  for (int id = 0; id < NameTable::kSize; ++id) {
    const auto entry = table.nameOf(id);
    if (!isRealName(entry)) {
      // The placeholder and the empty text stand in the table as entries, yet looking them up must
      // find nothing.
      EXPECT_EQ(table.lookupName(entry), std::nullopt) << "id " << id;
      continue;
    }
    const auto shared = sharedItemToBlock.find(id);
    const int expected = shared == sharedItemToBlock.end() ? id : shared->second;
    EXPECT_EQ(table.lookupName(entry), expected) << "id " << id << " \"" << entry << "\"";
    ++checked;
  }
  EXPECT_EQ(checked, 204);
}

TEST(NameTableTest, EveryIdHasTheGamesIdentifierOfTodayOrNone) {
  const std::map<int, std::string> identifiers = identifiersById();
  // Seven of the 204 names have no identifier, hence 197; their ids are expected to give empty
  // text, as unnamed ones do.
  ASSERT_EQ(identifiers.size(), 197u);
  const NameTable table;
  for (int id = 0; id < NameTable::kSize; ++id) {
    const auto expected = identifiers.find(id);
    EXPECT_EQ(table.identifierOf(id), expected == identifiers.end() ? "" : expected->second)
        << "id " << id;
  }
  EXPECT_EQ(table.identifierOf(-1), "");
  EXPECT_EQ(table.identifierOf(NameTable::kSize), "");
}

// An identifier is lower case letters, digits and "_", and stands for one name, so that a
// record's item names back to one: a block and an item of the same name may share it, and the
// cake as it is put down (CakeBlock) is the Cake.
TEST(NameTableTest, EveryIdentifierHasTheFormAndStandsForOneName) {
  const std::regex form("[a-z0-9]+(_[a-z0-9]+)*");
  const NameTable table;
  std::map<std::string_view, std::set<std::string_view>> namesOf;
  for (int id = 0; id < NameTable::kSize; ++id) {
    const std::string_view identifier = table.identifierOf(id);
    if (identifier.empty()) {
      continue;
    }
    EXPECT_TRUE(std::regex_match(std::string(identifier), form)) << identifier;
    // A set holds equal names once, so Bed at 26 and Bed at 355 count as one name for bed.
    namesOf[identifier].insert(table.nameOf(id));
  }
  for (const auto& [identifier, names] : namesOf) {
    if (identifier == "cake") {
      EXPECT_EQ(names, (std::set<std::string_view>{"Cake", "CakeBlock"}));
    } else {
      EXPECT_EQ(names.size(), 1u) << identifier;
    }
  }
}

TEST(NameTableTest, TypedNamesGiveTheirIdentifierWhereTheGameStillHasIt) {
  // identifierFor answers nullopt both for a word that is no name and for a name without an
  // identifier, where identifierOf gives empty text.
  const struct {
    std::string_view name;
    std::optional<std::string_view> identifier;
  } cases[] = {
      {"Stone", "stone"},
      {"NOTHING", "air"},
      {"Wool", "white_wool"},
      {"IronShovel", "iron_shovel"},
      // Shared names give the block's.
      {"Melon", "melon_block"},
      {"Clay", "clay"},
      {"Seeds", "wheat_seeds"},
      // Gone from the game.
      {"SpawnEgg", std::nullopt},
      {"CyanFlower", std::nullopt},
      {".name", std::nullopt},
      // No name at all.
      {"stone", std::nullopt},
      {"NO DATA", std::nullopt},
      {"", std::nullopt},
  };
  const NameTable table;
  for (const auto& c : cases) {
    EXPECT_EQ(table.identifierFor(c.name), c.identifier) << c.name;
    EXPECT_EQ(table.isInGame(c.name), c.identifier.has_value()) << c.name;
  }
}

TEST(NameTableTest, IdentifiersGiveBackTheNameOfWhatAnInventoryHolds) {
  const NameTable table;
  int checked = 0;
  for (int id = 0; id < NameTable::kSize; ++id) {
    const std::string_view identifier = table.identifierOf(id);
    if (identifier.empty()) {
      continue;
    }
    const std::optional<int> found = table.lookupIdentifier(identifier);
    ASSERT_TRUE(found) << identifier;
    // Names are compared because the id may differ: bed leads from block 26 to item 355, both
    // named Bed. Block 92 is the exception: its identifier, cake, leads to 354, which is named
    // Cake and not CakeBlock.
    EXPECT_EQ(table.nameOf(*found), id == 92 ? "Cake" : table.nameOf(id)) << identifier;
    ++checked;
  }
  EXPECT_EQ(checked, 197);
  // The lookup takes the bare identifier, without capitals or a namespace in front. Empty text
  // finds nothing, although it is what identifierOf gives for ids without an identifier.
  const struct {
    std::string_view identifier;
    std::optional<int> id;
  } cases[] = {
      {"cake", 354},      {"bed", 355}, {"melon_slice", 360},    {"melon_block", 103},
      {"clay_ball", 337}, {"air", 0},   {"Stone", std::nullopt}, {"zorv:stone", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.lookupIdentifier(c.identifier), c.id) << c.identifier;
  }
}

}  // namespace
