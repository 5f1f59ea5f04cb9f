/*
 * Checks that an edit builds its result in working files beside level.dat and touches the world
 * only when asked to replace it. The tests load a small world, which leaves level.dat.copy behind,
 * then run passes that copy one named file into another. They compare the folder's files while the
 * edit is alive, after replaceWorld, or once the edit has been destroyed.
 */
#include "worldfile/EditFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LoadHere.h"
#include "ScratchFolder.h"

namespace {

using Files = std::map<std::string, Bytes>;

class EditFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Built from folder, so it must be declared after it; members are destroyed in reverse order, so
  // it goes first.
  InsideFolder inside{folder};
};

EditFiles::PassBody copyAll() {
  return [](ByteStream& in, ByteStream& out) {
    for (int byte = in.readByte(); byte != ByteStream::kEndOfFile; byte = in.readByte()) {
      out.writeByte(byte);
    }
    // The loop checks no errors itself: the pass's result is taken from both streams once the
    // copying is over.
    return outcomeOfPass(in, out);
  };
}

TEST_F(EditFilesTest, AReplacedWorldIsTheFinishedFile) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("new", toBytes("new world"));
  LoadedWorld world = loadHere();
  EditFiles edit(world, "work");
  ASSERT_TRUE(edit.runPass("new", "work", copyAll()).ok());
  EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  ASSERT_TRUE(edit.replaceWorld().ok());
  // The working file is still listed because edit lives until the test ends.
  EXPECT_EQ(folder.files(), (Files{{"level.dat", toBytes("new world")},
                                   {"level.dat.copy", toBytes("old world")},
                                   {"new", toBytes("new world")},
                                   {"work", toBytes("new world")}}));
}

TEST_F(EditFilesTest, AnEditRemovesItsFilesHoweverItEnds) {
  folder.write("level.dat", toBytes("old world"));
  LoadedWorld world = loadHere();
  {
    // The inner scope destroys the edit before the folder is compared at the end.
    EditFiles replaced(world, "work");
    ASSERT_TRUE(replaced.runPass("level.dat", "work", copyAll()).ok());
    ASSERT_TRUE(replaced.replaceWorld().ok());
  }
  {
    EditFiles abandoned(world, "second");
    ASSERT_TRUE(abandoned.runPass("level.dat", "first", copyAll()).ok());
    ASSERT_TRUE(abandoned.runPass("first", "second", copyAll()).ok());
    // level.dat, its copy, first and second: both working files exist until the scope closes.
    EXPECT_EQ(folder.files().size(), 4u);
  }
  EXPECT_EQ(folder.files(),
            (Files{{"level.dat", toBytes("old world")}, {"level.dat.copy", toBytes("old world")}}));
}

TEST_F(EditFilesTest, AMissingInputCreatesNothingAndSaysWhy) {
  folder.write("level.dat", toBytes("old world"));
  LoadedWorld world = loadHere();
  EditFiles edit(world, "work");
  FileOutcome outcome = edit.runPass("absent", "work", copyAll());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.failure().problem, FileFailure::Problem::cannotOpen);
  EXPECT_EQ(describe(outcome), "Could not open absent: No such file or directory \n");
  // The copy comes from loadHere, before the pass; what matters is that work is absent.
  EXPECT_EQ(folder.files(),
            (Files{{"level.dat", toBytes("old world")}, {"level.dat.copy", toBytes("old world")}}));
}

// A name left by a killed run, or planted, may be a hard link to level.dat or a link to
// another file of the user's: a working file made under that name must never write through it.
TEST_F(EditFilesTest, WorkingFilesAreMadeAfreshNeverThroughAnExistingName) {
  folder.write("level.dat", toBytes("old world"));
  folder.write("elsewhere", toBytes("another file of the user's"));
  ASSERT_EQ(::link("level.dat", "hardlinked"), 0);
  ASSERT_EQ(::symlink("elsewhere", "symlinked"), 0);
  // Planted before loadHere, which makes the start copy under this name.
  ASSERT_EQ(::symlink("elsewhere", "level.dat.copy"), 0);
  LoadedWorld world = loadHere();
  EditFiles edit(world, "symlinked");
  ASSERT_TRUE(edit.runPass("level.dat", "hardlinked", copyAll()).ok());
  ASSERT_TRUE(edit.runPass("hardlinked", "symlinked", copyAll()).ok());
  EXPECT_EQ(folder.read("level.dat"), toBytes("old world"));
  EXPECT_EQ(folder.read("elsewhere"), toBytes("another file of the user's"));
  struct stat status {};
  // lstat looks at the name itself; stat would follow a surviving link to elsewhere, also a
  // regular file.
  ASSERT_EQ(::lstat("symlinked", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  ASSERT_EQ(::lstat("level.dat.copy", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(folder.read("level.dat.copy"), toBytes("old world"));
}

}  // namespace
