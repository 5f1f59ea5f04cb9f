/*
 * Checks the printed list of names in three ways: whole against the expected list from
 * GameNames.h, by sample lines written out by hand, and line by line against a pattern. All three
 * read the same text, which namesList() gets by printing a fresh NameTable into a string.
 */
#include "inventory/NamesList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "GameNames.h"
#include "inventory/NameTable.h"

namespace {

std::string namesList() {
  std::ostringstream out;
  printNamesList(NameTable(), out);
  return out.str();
}

TEST(NamesListTest, ListsEveryNamedIdInOrderWithItsKind) {
  EXPECT_EQ(namesList(), expectedNamesList());
}

// A few lines spelled out, apart from the way the expected list is made.
TEST(NamesListTest, ReadsAsThePlayerSeesIt) {
  const std::string list = namesList();
  EXPECT_TRUE(
      list.starts_with("0 block NOTHING (air)\n1 block Stone (stone)\n"
                       "2 block Grass (grass_block)\n"));
  // Ids without a name get no line, so 24 follows 22 directly.
  EXPECT_NE(
      list.find("\n22 block LapisLazuliBlock (lapis_block)\n24 block Sandstone (sandstone)\n"),
      std::string::npos);
  EXPECT_NE(list.find("\n254 block MysteriousLeaves\n255 block .name\n"
                      "256 item IronShovel (iron_shovel)\n"),
            std::string::npos);
  EXPECT_NE(list.find("\n354 item Cake (cake)\n355 item Bed (bed) (typing it gives the block)\n"
                      "359 item Shears (shears)\n"),
            std::string::npos);
  EXPECT_NE(list.find("\n26 block Bed (bed)\n"), std::string::npos);
  EXPECT_NE(list.find("\n383 item SpawnEgg\n"), std::string::npos);
  EXPECT_TRUE(
      list.ends_with("\n458 item BeetrootSeeds (beetroot_seeds)\n"
                     "459 item BeetrootSoup (beetroot_soup)\n"));
  // One line break for each named id, the last line's included.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 204);
  EXPECT_EQ(list.find("NO DATA"), std::string::npos);
}

// Every line: the id, its kind, the name, the identifier in brackets where there is one, and
// the note of a shared name's item.
TEST(NamesListTest, EveryLineHasItsForm) {
  // The name part takes no spaces or brackets, so it can't swallow the identifier or the note.
  // Group 4 is the identifier with its space and brackets; it stays unmatched for a line such as
  // "383 item SpawnEgg".
  const std::regex form(
      R"(([0-9]+) (block|item) ([^ ()]+)( \([a-z0-9_]+\))?( \(typing it gives the block\))?)");
  std::istringstream lines(namesList());
  int withIdentifier = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts, form)) << line;
    EXPECT_EQ(parts[2] == "item", std::stoi(parts[1]) >= NameTable::kFirstItemId) << line;
    withIdentifier += parts[4].matched ? 1 : 0;
  }
  EXPECT_EQ(withIdentifier, 197);
}

}  // namespace
