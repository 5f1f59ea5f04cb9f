#include "worldfile/WorkingFiles.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

using Files = std::map<std::string, Bytes>;

class WorkingFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
};

EditFiles::PassBody copyAll() {
  return [](ByteStream& in, ByteStream& out) {
    for (int byte = in.readByte(); byte != ByteStream::kEndOfFile; byte = in.readByte()) {
      out.writeByte(byte);
    }
  };
}

TEST_F(WorkingFilesTest, StartCopyCopiesTheWorldAndCountsItsBytes) {
  Bytes world = toBytes(std::string("\x00\x01\xffworld\x03", 9));
  folder.write("level.dat", world);
  OrFailure<std::uint64_t> size = makeStartCopy();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 9u);
  EXPECT_EQ(folder.files(), (Files{{"level.dat", world}, {"level.dat.copy", world}}));
}

TEST_F(WorkingFilesTest, AnEmptyWorldIsNoError) {
  folder.write("level.dat", {});
  OrFailure<std::uint64_t> size = makeStartCopy();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 0u);
  EXPECT_EQ(folder.files(), (Files{{"level.dat", {}}, {"level.dat.copy", {}}}));
}

TEST_F(WorkingFilesTest, AMissingWorldLeavesAnEmptyCopyButNeverTruncatesAnEarlierOne) {
  OrFailure<std::uint64_t> size = makeStartCopy();
  ASSERT_FALSE(size.ok());
  EXPECT_EQ(size.failure().problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(size.failure().fileName, "level.dat");
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", {}}}));

  folder.write("level.dat.copy", toBytes("the only backup"));
  EXPECT_FALSE(makeStartCopy().ok());
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", toBytes("the only backup")}}));
}

TEST_F(WorkingFilesTest, ACommittedEditPutsTheStagedWorldInPlace) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("new", toBytes("new world"));
  EditFiles edit;
  ASSERT_TRUE(edit.runPass("new", "work", copyAll()).isOk());
  ASSERT_TRUE(edit.stage("work").isOk());
  EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  ASSERT_TRUE(edit.commit().isOk());
  EXPECT_EQ(folder.files(), (Files{{"level.dat", toBytes("new world")},
                                   {"new", toBytes("new world")},
                                   {"work", toBytes("new world")}}));
}

TEST_F(WorkingFilesTest, AnEditRemovesItsFilesHoweverItEnds) {
  folder.write("level.dat", toBytes("old world"));
  {
    EditFiles committed;
    ASSERT_TRUE(committed.runPass("level.dat", "work", copyAll()).isOk());
    ASSERT_TRUE(committed.stage("work").isOk());
    ASSERT_TRUE(committed.commit().isOk());
  }
  {
    EditFiles abandoned;
    ASSERT_TRUE(abandoned.runPass("level.dat", "first", copyAll()).isOk());
    ASSERT_TRUE(abandoned.runPass("first", "second", copyAll()).isOk());
    ASSERT_TRUE(abandoned.stage("second").isOk());
    EXPECT_EQ(folder.files().size(), 4u);
  }
  EXPECT_EQ(folder.files(), (Files{{"level.dat", toBytes("old world")}}));
}

TEST_F(WorkingFilesTest, AMissingInputCreatesNothingAndSaysWhy) {
  folder.write("level.dat", toBytes("old world"));
  EditFiles edit;
  FileOutcome outcome = edit.runPass("absent", "work", copyAll());
  EXPECT_EQ(outcome.problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(describe(outcome), "Could not open absent: No such file or directory \n");
  EXPECT_EQ(edit.stage("absent").problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(folder.files(), (Files{{"level.dat", toBytes("old world")}}));
}

}  // namespace
