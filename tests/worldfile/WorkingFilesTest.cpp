#include "worldfile/WorkingFiles.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ScratchFolder.h"
#include "console/Console.h"

namespace {

class WorkingFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
};

TEST_F(WorkingFilesTest, StartCopyCopiesTheWorldAndCountsItsBytes) {
  Bytes world = toBytes(std::string("\x00\x01\xffworld\x03", 9));
  folder.write("level.dat", world);
  EXPECT_EQ(makeStartCopy(console), std::optional<std::uint64_t>(9));
  EXPECT_EQ(folder.read("level.dat.copy"), world);
  EXPECT_EQ(folder.read("level.dat"), world);
  EXPECT_EQ(out.str(), "");
}

TEST_F(WorkingFilesTest, AnEmptyWorldIsNoError) {
  folder.write("level.dat", {});
  EXPECT_EQ(makeStartCopy(console), std::optional<std::uint64_t>(0));
  EXPECT_TRUE(folder.has("level.dat.copy"));
  EXPECT_EQ(out.str(), "");
}

TEST_F(WorkingFilesTest, AMissingWorldShowsTheErrorBlockTwiceAndLeavesAnEmptyCopy) {
  EXPECT_EQ(makeStartCopy(console), std::nullopt);
  const std::string block =
      "There was an error! \nAre you useing a level.dat? \nIf so, contact your developer \n";
  EXPECT_EQ(out.str(), block + block);
  EXPECT_EQ(folder.files(), (std::map<std::string, Bytes>{{"level.dat.copy", {}}}));
}

TEST_F(WorkingFilesTest, AMissingWorldNeverTruncatesAnEarlierCopy) {
  folder.write("level.dat.copy", toBytes("the only backup"));
  EXPECT_EQ(makeStartCopy(console), std::nullopt);
  EXPECT_EQ(folder.files(),
            (std::map<std::string, Bytes>{{"level.dat.copy", toBytes("the only backup")}}));
}

TEST_F(WorkingFilesTest, ReplacementPutsTheWorkingFileInPlaceAndKeepsIt) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("work", toBytes("new world"));
  EXPECT_TRUE(replaceWorldFile("work").isOk());
  EXPECT_EQ(folder.files(), (std::map<std::string, Bytes>{{"level.dat", toBytes("new world")},
                                                          {"work", toBytes("new world")}}));
}

TEST_F(WorkingFilesTest, AReplacementThatIsNeverCommittedLeavesTheWorldAlone) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("work", toBytes("new world"));
  {
    WorldReplacement replacement;
    EXPECT_TRUE(replacement.prepare("work").isOk());
    EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  }
  EXPECT_EQ(folder.files(), (std::map<std::string, Bytes>{{"level.dat", toBytes("old world")},
                                                          {"work", toBytes("new world")}}));
}

TEST_F(WorkingFilesTest, AMissingWorkingFileLeavesTheWorldAlone) {
  folder.write("level.dat", toBytes("old world"));
  FileStatus status = replaceWorldFile("absent");
  EXPECT_EQ(status.problem, FileStatus::Problem::cannotOpen);
  EXPECT_EQ(folder.files(), (std::map<std::string, Bytes>{{"level.dat", toBytes("old world")}}));
}

TEST_F(WorkingFilesTest, CopyFileCopiesEveryByte) {
  Bytes bytes;
  for (int i = 0; i < 200000; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i * 7));
  }
  folder.write("a", bytes);
  EXPECT_TRUE(copyFile("a", "b").isOk());
  EXPECT_EQ(folder.read("b"), bytes);
  EXPECT_EQ(copyFile("absent", "c").problem, FileStatus::Problem::cannotOpen);
}

}  // namespace
