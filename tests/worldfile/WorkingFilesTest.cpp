/*
 * Checks what copying a world and editing it leave on disk, mostly by comparing the names and
 * bytes of the files in a scratch folder with those expected. A test gets its LoadedWorld from
 * makeStartCopy or loadHere, which leaves level.dat.copy behind, and may then give it to an
 * EditFiles. There runPass turns one named file into another, and replaceWorld gives level.dat the
 * finished bytes. The moment of a comparison matters, as working files stay while their EditFiles
 * lives and go with it.
 */
#include "worldfile/WorkingFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LoadHere.h"
#include "ScratchFolder.h"

namespace {

using Files = std::map<std::string, Bytes>;

class WorkingFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Built from folder, so it must be declared after it; members go in reverse order, so this one
  // also goes before the folder does.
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
  // The length 9 is given because the first byte is zero: without it the string would end there
  // and the world would be empty.
  Bytes world = toBytes(std::string("\x00\x01\xffworld\x03", 9));
  folder.write("level.dat", world);
  OrFailure<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), 9u);
  EXPECT_EQ(loaded.value().path(), "level.dat");
  EXPECT_TRUE(loaded.value().syncStartCopy().isOk());
  EXPECT_EQ(folder.files(), (Files{{"level.dat", world}, {"level.dat.copy", world}}));
}

// The kernel copies a large world a step at a time; the copy must still be every byte, the
// last short step included.
TEST_F(WorkingFilesTest, ALargeWorldIsCopiedWholeAcrossTheCopysSteps) {
  Bytes world((32u << 20) + 12345);
  for (std::size_t i = 0; i < world.size(); ++i) {
    // Takes bits 13 to 20 of the product, so that neighbouring bytes differ and a copy shifted by
    // a few bytes would not match: i = 0 gives 0, and i = 1 gives 187.
    world[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  }
  folder.write("level.dat", world);
  OrFailure<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), world.size());
  EXPECT_TRUE(loaded.value().syncStartCopy().isOk());
  EXPECT_TRUE(readFile(folder.path() / "level.dat.copy") == world);
}

TEST_F(WorkingFilesTest, AnEmptyWorldIsNoError) {
  folder.write("level.dat", {});
  OrFailure<LoadedWorld> loaded = makeStartCopy();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().size(), 0u);
  EXPECT_EQ(folder.files(), (Files{{"level.dat", {}}, {"level.dat.copy", {}}}));
}

TEST_F(WorkingFilesTest, AMissingWorldLeavesAnEmptyCopyButNeverTruncatesAnEarlierOne) {
  OrFailure<LoadedWorld> loaded = makeStartCopy();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.failure().problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(loaded.failure().fileName, "level.dat");
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", {}}}));

  folder.write("level.dat.copy", toBytes("the only backup"));
  EXPECT_FALSE(makeStartCopy().ok());
  EXPECT_EQ(folder.files(), (Files{{"level.dat.copy", toBytes("the only backup")}}));
}

TEST_F(WorkingFilesTest, AReplacedWorldIsTheFinishedFile) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("new", toBytes("new world"));
  LoadedWorld world = loadHere();
  EditFiles edit(world, "work");
  ASSERT_TRUE(edit.runPass("new", "work", copyAll()).isOk());
  EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  ASSERT_TRUE(edit.replaceWorld().isOk());
  // edit is still in scope, so work is still there with the bytes level.dat got from it; new was
  // only read as input.
  EXPECT_EQ(folder.files(), (Files{{"level.dat", toBytes("new world")},
                                   {"level.dat.copy", toBytes("old world")},
                                   {"new", toBytes("new world")},
                                   {"work", toBytes("new world")}}));
}

TEST_F(WorkingFilesTest, AnEditRemovesItsFilesHoweverItEnds) {
  folder.write("level.dat", toBytes("old world"));
  LoadedWorld world = loadHere();
  {
    EditFiles replaced(world, "work");
    ASSERT_TRUE(replaced.runPass("level.dat", "work", copyAll()).isOk());
    ASSERT_TRUE(replaced.replaceWorld().isOk());
  }
  {
    EditFiles abandoned(world, "second");
    ASSERT_TRUE(abandoned.runPass("level.dat", "first", copyAll()).isOk());
    ASSERT_TRUE(abandoned.runPass("first", "second", copyAll()).isOk());
    // The four are the world, its copy, first and second; work went with the block above.
    EXPECT_EQ(folder.files().size(), 4u);
  }
  EXPECT_EQ(folder.files(),
            (Files{{"level.dat", toBytes("old world")}, {"level.dat.copy", toBytes("old world")}}));
}

TEST_F(WorkingFilesTest, AMissingInputCreatesNothingAndSaysWhy) {
  folder.write("level.dat", toBytes("old world"));
  LoadedWorld world = loadHere();
  EditFiles edit(world, "work");
  FileOutcome outcome = edit.runPass("absent", "work", copyAll());
  EXPECT_EQ(outcome.problem, FileOutcome::Problem::cannotOpen);
  EXPECT_EQ(describe(outcome), "Could not open absent: No such file or directory \n");
  // edit is still alive here, so the absence of work is not the doing of its end.
  EXPECT_EQ(folder.files(),
            (Files{{"level.dat", toBytes("old world")}, {"level.dat.copy", toBytes("old world")}}));
}

// A name left by a killed run, or planted, may be a second name of level.dat or a link to
// another file of the user's: a working file made under that name must never write through it.
TEST_F(WorkingFilesTest, WorkingFilesAreMadeAfreshNeverThroughAnExistingName) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("elsewhere", toBytes("another file of the user's"));
  ASSERT_EQ(::link("level.dat", "hardlinked"), 0);
  ASSERT_EQ(::symlink("elsewhere", "symlinked"), 0);
  // This link must stand before loadHere runs, since that is what makes the copy.
  ASSERT_EQ(::symlink("elsewhere", "level.dat.copy"), 0);
  LoadedWorld world = loadHere();
  EditFiles edit(world, "symlinked");
  ASSERT_TRUE(edit.runPass("level.dat", "hardlinked", copyAll()).isOk());
  ASSERT_TRUE(edit.runPass("hardlinked", "symlinked", copyAll()).isOk());
  EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  EXPECT_EQ(folder.read("elsewhere"), toBytes("another file of the user's"));
  struct stat status {};
  // lstat looks at the name itself; stat would follow a link left there to elsewhere and report a
  // regular file all the same.
  ASSERT_EQ(::lstat("symlinked", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  ASSERT_EQ(::lstat("level.dat.copy", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(folder.read("level.dat.copy"), toBytes("old world"));
}

}  // namespace
