// The interrupt cleanup's list of names: it has room for a fixed number, says so when it is
// full, and an entry that goes makes room again.

#include "platform/Interrupts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Errors.h"

namespace {

std::vector<platform::CleanupEntry> fillTheList() {
  std::vector<platform::CleanupEntry> entries;
  for (std::size_t i = 0; i < platform::kCleanupEntries; ++i) {
    platform::Result<platform::CleanupEntry> entry =
        platform::CleanupEntry::add("name" + std::to_string(i));
    EXPECT_TRUE(entry.ok()) << "no room for entry " << i;
    if (entry.ok()) {
      entries.push_back(std::move(entry.value()));
    }
  }
  return entries;
}

TEST(InterruptsTest, AFullListIsAnErrorAndAnEntryThatGoesMakesRoom) {
  std::vector<platform::CleanupEntry> entries = fillTheList();
  platform::Result<platform::CleanupEntry> more = platform::CleanupEntry::add("one more");
  ASSERT_FALSE(more.ok());
  EXPECT_EQ(platform::describeError(more.error()), "too many working files");
  entries.pop_back();
  EXPECT_TRUE(platform::CleanupEntry::add("one more").ok());
}

TEST(InterruptsTest, ANameTooLongForTheListIsRefused) {
  platform::Result<platform::CleanupEntry> entry =
      platform::CleanupEntry::add(std::string(1 << 16, 'x'));
  EXPECT_FALSE(entry.ok());
}

}  // namespace
