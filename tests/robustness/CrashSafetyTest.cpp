// Kills the tool with SIGKILL at exact moments of each edit, the kill points of KillPoints.h:
// at every open, kernel copy, fsync, link, rename and unlink it makes, and at a spread of its
// writes, by having strace deliver the signal when the tool enters the Nth such call. Whenever it
// dies, level.dat must be whole: the world as loaded or the finished edit, never a mix and never
// missing. A second, uninterrupted run in the same folder must then finish the edit despite
// whatever the killed run left behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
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
    // when made twice. A start copy the killed run left that is not the world now (the world
    // before the edit, or the part of it written before the kill) is kept as an earlier copy.
    const std::optional<Bytes> leftCopy = folder.has("level.dat.copy")
                                              ? std::optional<Bytes>(folder.read("level.dat.copy"))
                                              : std::nullopt;
    const bool keptEarlier = leftCopy && !leftCopy->empty() && *leftCopy != afterKill;
    ToolRun again = runTool(folder.path(), input);
    ASSERT_TRUE(again.exitedNormally) << "ended by signal " << again.signal;
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_TRUE(contains(again.output, kDone)) << again.output;
    std::map<std::string, Bytes> files = filesIn(folder.path());
    if (keptEarlier) {
      EXPECT_TRUE(files["level.dat.copy.1"] == *leftCopy) << "the earlier copy is not kept";
      EXPECT_TRUE(std::equal(leftCopy->begin(), leftCopy->end(), loaded.begin()))
          << "the earlier copy is not the world as loaded, nor the start of it";
      files.erase("level.dat.copy.1");
    }
    expectFolder(files, edited, afterKill, loaded, edited);
  }
  std::cout << "[ killed   ] " << crashCase.pathName << " at " << crashCase.kind.label << ": "
            << killed << " kill points of " << calls.size() << " calls; level.dat was as loaded "
            << leftLoaded << " times, the edited world " << killed - leftLoaded << " times\n";
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, CrashSafetyTest, ::testing::ValuesIn(killCases(everyEdit())),
                         KillCaseName());

}  // namespace
