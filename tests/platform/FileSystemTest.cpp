// The file system calls whose forms differ most between systems, on this one: a rename that
// never takes a name from another file, the names of a folder, and what a name is.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ScratchFolder.h"

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
};

TEST_F(FileSystemTest, ARenameToAFreeNameNeverTakesAnotherFilesName) {
  folder.write("earlier", toBytes("an earlier world"));
  folder.write("taken", toBytes("another world"));
  platform::Status refused = platform::renameToFreeName("earlier", "taken");
  EXPECT_EQ(refused.error(), EEXIST);
  EXPECT_EQ(folder.read("earlier"), toBytes("an earlier world"));
  EXPECT_EQ(folder.read("taken"), toBytes("another world"));

  EXPECT_TRUE(platform::renameToFreeName("earlier", "free").ok());
  EXPECT_FALSE(folder.has("earlier"));
  EXPECT_EQ(folder.read("free"), toBytes("an earlier world"));
}

TEST_F(FileSystemTest, AFoldersNamesAndWhatEachIs) {
  folder.write("file", {});
  ASSERT_EQ(::symlink("file", "link"), 0);
  std::filesystem::create_directory(folder.path() / "folder");
  platform::Result<std::vector<std::string>> names = platform::namesIn(".");
  ASSERT_TRUE(names.ok());
  std::sort(names.value().begin(), names.value().end());
  EXPECT_EQ(names.value(), (std::vector<std::string>{"file", "folder", "link"}));
  EXPECT_EQ(platform::kindOfName("link").value(), platform::FileKind::link);
  EXPECT_EQ(platform::kindOf("link").value(), platform::FileKind::regular);
  EXPECT_EQ(platform::kindOfName("folder").value(), platform::FileKind::folder);
  EXPECT_EQ(platform::kindOf("missing").error(), ENOENT);
}

}  // namespace
