#include "inventory/NamesList.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  EXPECT_TRUE(list.starts_with("0 block NOTHING\n1 block Stone\n2 block Grass\n"));
  EXPECT_NE(list.find("\n22 block LapisLazuliBlock\n24 block Sandstone\n"), std::string::npos);
  EXPECT_NE(list.find("\n254 block MysteriousLeaves\n255 block .name\n256 item IronShovel\n"),
            std::string::npos);
  EXPECT_NE(
      list.find("\n354 item Cake\n355 item Bed (typing it gives the block)\n359 item Shears\n"),
      std::string::npos);
  EXPECT_NE(list.find("\n26 block Bed\n"), std::string::npos);
  EXPECT_TRUE(list.ends_with("\n458 item BeetrootSeeds\n459 item BeetrootSoup\n"));
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 204);
  EXPECT_EQ(list.find("NO DATA"), std::string::npos);
}

}  // namespace
