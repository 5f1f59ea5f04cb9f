// Kills the tool with SIGKILL at exact moments of each edit, the kill points of KillPoints.h:
// at every open, kernel copy, fsync, link, rename and unlink it makes, and at a spread of its
// writes, by having strace deliver the signal when the tool enters the Nth such call. Whenever it
// dies, level.dat must be whole: the world as loaded or the finished edit, never a mix and never
// missing. A second, uninterrupted run in the same folder must then finish the edit despite
// whatever the killed run left behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "KillPoints.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

using transcript::kDone;

// A world big enough that every file takes several of the tool's 64 KiB write buffers.
constexpr std::uint64_t kFillerBytes = 300 * 1024;
// How many of a run's writes are kill points, spread evenly from the first to the last.
constexpr std::size_t kWriteKillPoints = kSanitized ? 8 : 15;

std::vector<std::string> everyEdit() {
  std::vector<std::string> names;
  for (const EditPath& path : editingPaths(0)) {
    names.push_back(path.name);
  }
  return names;
}

class CrashSafetyTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(CrashSafetyTest, LevelDatIsAlwaysWhole) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const KillCase& crashCase = GetParam();
  const EditPath path = pathNamed(crashCase.pathName, kFillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  ASSERT_TRUE(loaded != edited) << "the edit changes nothing";
  const std::string& input = path.input;

  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    ToolRun run = runTool(folder.path(), input);
    ASSERT_TRUE(contains(run.output, kDone)) << run.output;
    ASSERT_TRUE(readFile(folder.path() / "level.dat") == edited)
        << "an uninterrupted run leaves level.dat as "
        << whichWorld(readFile(folder.path() / "level.dat"), loaded, edited);
  }

  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    calls = traceCalls(folder.path(), input, crashCase.kind.syscalls);
  }
  ASSERT_GT(calls.size(), 0u) << "an uninterrupted run makes no such call";
  std::size_t killed = 0;
  std::size_t leftLoaded = 0;
  for (const TracedCall& call : killPointsAmong(calls, crashCase.kind, kWriteKillPoints)) {
    SCOPED_TRACE("killed on entering " + call.name + " call " + std::to_string(call.number) + ": " +
                 call.line);
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper = straceInjecting(call.name, call.number, "signal=KILL", false);
    ToolRun run = runTool(folder.path(), input, options);
    ASSERT_FALSE(run.exitedNormally) << "the tool was not killed; it printed:\n" << run.output;
    ASSERT_EQ(run.signal, SIGKILL);
    ++killed;

    ASSERT_TRUE(folder.has("level.dat")) << "level.dat is gone";
    const Bytes afterKill = readFile(folder.path() / "level.dat");
    ASSERT_TRUE(afterKill == loaded || afterKill == edited)
        << "level.dat is " << whichWorld(afterKill, loaded, edited);
    leftLoaded += afterKill == loaded ? 1u : 0u;

    // Starting again must work whatever the killed run left; the edit gives the same world
    // when made twice.
    ToolRun again = runTool(folder.path(), input);
    ASSERT_TRUE(again.exitedNormally) << "ended by signal " << again.signal;
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_TRUE(contains(again.output, kDone)) << again.output;
    expectFolder(filesIn(folder.path()), edited, afterKill, loaded, edited);
  }
  std::cout << "[ killed   ] " << crashCase.pathName << " at " << crashCase.kind.label << ": "
            << killed << " kill points of " << calls.size() << " calls; level.dat was as loaded "
            << leftLoaded << " times, the edited world " << killed - leftLoaded << " times\n";
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, CrashSafetyTest, ::testing::ValuesIn(killCases(everyEdit())),
                         KillCaseName());

}  // namespace
