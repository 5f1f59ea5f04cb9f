// The database's lock, taken as LevelDB takes it: while the tool holds it the game (stock
// LevelDB here) cannot open the world, and while the game holds it the tool is refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "database/WorldDatabase.h"
#include "platform/Errors.h"

namespace {

namespace fs = std::filesystem;

RunOptions holder(const std::string& mode) {
  RunOptions options;
  options.program = ZORV_LEVELDB_HOLDER;
  options.arguments = {mode, "db"};
  return options;
}

std::string lockFailure(const platform::Status& status) {
  return describe(
      FileFailure(FileFailure::Problem::cannotLock, database::lockFileOf("db"), status.error()));
}

class LockTest : public ::testing::Test {
 protected:
  LockTest() { fixture::makeDatabase(world.path() / "db", samples::players()); }

  // world must be declared before inside, which is built from it and destroyed first. The tests'
  // relative "db" paths depend on inside.
  ScratchFolder world;
  InsideFolder inside{world};
};

TEST_F(LockTest, TheGameCannotOpenTheWorldWhileTheToolHoldsIt) {
  // Removes the lock file left from making the database, so finding it again shows that
  // lockDatabase creates it.
  fs::remove("db/LOCK");
  ASSERT_TRUE(database::lockDatabase("db").ok());
  EXPECT_TRUE(fs::is_regular_file("db/LOCK")) << "the lock file is made as LevelDB makes it";
  EXPECT_TRUE(database::lockDatabase("db").ok()) << "a lock the tool holds is held";
  // LevelDB's POSIX lock belongs to a process, so the game has to be a separate one to be refused.
  ToolRun game = runTool(world.path(), "", holder("open"));
  EXPECT_EQ(game.exitStatus, 1);
  EXPECT_NE(game.output.find("lock db/LOCK"), std::string::npos) << game.output;
}

TEST_F(LockTest, TheToolIsRefusedWhileTheGameHoldsIt) {
  int input[2];
  // Close-on-exec keeps the write end out of the game's process; a copy there would hold the pipe
  // open after the test closes its own.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int game = startTool(world.path(), input[0], nowhere, holder("hold"));
  ::close(input[0]);
  ::close(nowhere);
  // Waits up to 5 seconds (500 times 10 ms) for the file that shows the game has the lock; trying
  // sooner could take it first.
  for (int i = 0; i < 500 && !fs::exists("holding"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists("holding")) << "the game did not open the world";
  const platform::Status refused = database::lockDatabase("db");
  EXPECT_EQ(refused.error(), platform::kDatabaseInUse);
  EXPECT_EQ(lockFailure(refused), "Could not lock db/LOCK: another program is using it \n");
  ::close(input[1]);
  // With the write end closed the game's input ends. Waiting for its exit before locking again
  // ensures that its lock is gone.
  int status = 0;
  ::waitpid(game, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const platform::Status taken = database::lockDatabase("db");
  EXPECT_TRUE(taken.ok()) << lockFailure(taken);
}

}  // namespace
