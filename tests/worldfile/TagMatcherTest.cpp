#include "worldfile/TagMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "worldfile/ByteStream.h"

namespace {

// Positions (0-based) of the bytes of `text` that complete `pattern`.
std::vector<std::size_t> completions(std::string_view pattern, const std::string& text) {
  TagMatcher matcher(pattern);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (matcher.feed(static_cast<unsigned char>(text[i]))) {
      found.push_back(i);
    }
  }
  return found;
}

TEST(TagMatcherTest, RestartsWithoutRetryingTheByteThatBrokeTheMatch) {
  struct Case {
    std::string pattern;
    std::string text;
    std::vector<std::size_t> found;
  };
  const std::vector<Case> cases = {
      {"Slot", "Slot", {3}},
      {"Slot", "SSlot", {}},
      {"GameType", "GaGameType", {}},
      {"Slot", "xxSlotyy", {5}},
      {"Slot", "InventorySlotsX", {12}},
      {"Slot", "Slo", {}},
      {"id", "iid", {}},
      {"id", "id\x01\x02id", {1, 5}},
      {"id", "idid", {1, 3}},
      {"Health", "health", {}},
      {"Spawn", "SpawnXSpawnY", {4, 10}},
      {"Count", "CountCount", {4, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completions(c.pattern, c.text), c.found) << c.pattern << " in " << c.text;
  }
}

TEST(TagMatcherTest, EndOfFileNeverMatchesAndBreaksAPartialMatch) {
  TagMatcher matcher("id");
  EXPECT_FALSE(matcher.feed('i'));
  EXPECT_FALSE(matcher.feed(ByteStream::kEndOfFile));
  EXPECT_FALSE(matcher.feed('d'));
  TagMatcher oneByte("\xff");
  EXPECT_FALSE(oneByte.feed(ByteStream::kEndOfFile));
  EXPECT_TRUE(oneByte.feed(0xFF));
}

TEST(TagMatcherTest, ResetForgetsAPartialMatch) {
  TagMatcher matcher("Slot");
  matcher.feed('S');
  matcher.feed('l');
  matcher.reset();
  EXPECT_FALSE(matcher.feed('o'));
  EXPECT_FALSE(matcher.feed('t'));
}

}  // namespace
