/*
 * Checks that makeStartCopy copies level.dat to level.dat.copy and returns the loaded world, or a
 * failure naming the file it could not open. The tests vary what is in the folder beforehand: a
 * short binary world, one of over 32 MiB, an empty one, or none at all.
 */
#include "worldfile/StartCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LoadHere.h"
#include "ScratchFolder.h"

namespace {

using Files = std::map<std::string, Bytes>;

class StartCopyTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
};

TEST_F(StartCopyTest, StartCopyCopiesTheWorldAndCountsItsBytes) {
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end: three bytes, the five of "world", and one more make 9.
  Bytes world = toBytes(std::string("\x00\x01\xffworld\x03", 9));
  folder.write("level.dat", world);
  FileResult<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), 9u);
  EXPECT_EQ(loaded.value().path(), "level.dat");
  EXPECT_TRUE(loaded.value().syncStartCopy().ok());
  EXPECT_EQ(folder.files(), (Files{{"level.dat", world}, {"level.dat.copy", world}}));
}

// The kernel copies a large world a step at a time; the copy must still be every byte, the
// last short step included.
TEST_F(StartCopyTest, ALargeWorldIsCopiedWholeAcrossTheCopysSteps) {
  Bytes world((32u << 20) + 12345);
  for (std::size_t i = 0; i < world.size(); ++i) {
    // Varied bytes, starting 0, 187, 119, so that a step copied to the wrong place or left as
    // zeros shows up in the comparison.
    world[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  }
  folder.write("level.dat", world);
  FileResult<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), world.size());
  EXPECT_TRUE(loaded.value().syncStartCopy().ok());
  EXPECT_TRUE(readFile(folder.path() / "level.dat.copy") == world);
}

TEST_F(StartCopyTest, AnEmptyWorldIsNoError) {
  folder.write("level.dat", {});
  FileResult<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), 0u);
  EXPECT_EQ(folder.files(), (Files{{"level.dat", {}}, {"level.dat.copy", {}}}));
}

TEST_F(StartCopyTest, AMissingWorldLeavesAnEmptyCopyButNeverTruncatesAnEarlierOne) {
  FileResult<LoadedWorld> loaded = makeStartCopy();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.failure().problem, FileFailure::Problem::cannotOpen);
  EXPECT_EQ(loaded.failure().fileName, "level.dat");
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", {}}}));

  // level.dat is still missing, so this second start fails too, but now there is a copy with
  // contents to lose.
  folder.write("level.dat.copy", toBytes("the only backup"));
  EXPECT_FALSE(makeStartCopy().ok());
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", toBytes("the only backup")}}));
}

}  // namespace
