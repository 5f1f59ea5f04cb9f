// Interrupts in the middle of the work: strace delivers Ctrl-C's SIGINT, a closed window's
// SIGHUP or SIGTERM as the tool enters one of its calls on the folder's files, at the kill
// points of KillPoints.h, over a world of several stream buffers. The run must end by that signal
// with level.dat whole, its working files removed and level.dat.copy kept once it is complete.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EditPaths.h"
#include "KillPoints.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

constexpr std::uint64_t kFillerBytes = 300 * 1024;
constexpr std::size_t kWritePoints = kSanitized ? 4 : 8;

// Where in calls the start copy is whole and kept: the close of the world it was copied from,
// the first file opened for reading in the folder. An interrupt before then removes it.
std::size_t startCopyKeptAfter(const std::vector<TracedCall>& calls) {
  int world = -1;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& call = calls[i];
    if (world < 0 && isOneOf(call.name, kOpenCalls) && call.file == "level.dat" &&
        !call.opensForWriting()) {
      world = call.descriptor;
    } else if (world >= 0 && call.name == "close" && call.descriptor == world) {
      return i;
    }
  }
  ADD_FAILURE() << "the start copy's world is never closed";
  return calls.size();
}

class InterruptedPassTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(InterruptedPassTest, EndsBySignalAndLeavesOnlyTheWorldAndItsCopy) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const KillCase& interruptCase = GetParam();
  const EditPath path = pathNamed(interruptCase.pathName, kFillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  const std::string input = path.input;

  std::vector<std::string> traced = interruptCase.kind.syscalls;
  traced.insert(traced.end(), {"open", "openat", "close"});
  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    calls = traceCalls(folder.path(), input, traced);
  }
  const std::size_t copyKept = startCopyKeptAfter(calls);
  // The calls on the folder's files, and whether the start copy is kept by the time of each.
  std::vector<TracedCall> onFolderFiles;
  std::map<std::pair<std::string, std::size_t>, bool> copyKeptAt;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].file.empty() && isOneOf(calls[i].name, interruptCase.kind.syscalls)) {
      onFolderFiles.push_back(calls[i]);
      copyKeptAt[{calls[i].name, calls[i].number}] = i > copyKept;
    }
  }
  ASSERT_FALSE(onFolderFiles.empty()) << "the edit makes no such call on the folder's files";
  const std::vector<TracedCall> points =
      killPointsAmong(onFolderFiles, interruptCase.kind, kWritePoints);
  const int signals[] = {SIGINT, SIGHUP, SIGTERM};
  std::size_t point = 0;
  for (const TracedCall& call : points) {
    const int signal = signals[point++ % 3];
    SCOPED_TRACE(std::string(strsignal(signal)) + " on entering " + call.line);
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper =
        straceInjecting(call.name, call.number, "signal=" + std::to_string(signal), false);
    ToolRun run = runTool(folder.path(), input, options);
    ASSERT_FALSE(run.exitedNormally) << "the tool was not interrupted:\n" << run.output;
    EXPECT_EQ(run.signal, signal);

    std::map<std::string, Bytes> files = filesIn(folder.path());
    auto world = files.find("level.dat");
    ASSERT_NE(world, files.end()) << "level.dat is gone";
    EXPECT_TRUE(world->second == loaded || world->second == edited)
        << "level.dat is " << whichWorld(world->second, loaded, edited);
    const bool copyBeingWritten = !copyKeptAt.at({call.name, call.number});
    std::vector<std::string> left;
    for (const auto& [name, unused] : files) {
      left.push_back(name);
    }
    const std::vector<std::string> expected =
        copyBeingWritten ? std::vector<std::string>{"level.dat"}
                         : std::vector<std::string>{"level.dat", "level.dat.copy"};
    EXPECT_EQ(left, expected);
    if (files.count("level.dat.copy") != 0) {
      EXPECT_TRUE(files["level.dat.copy"] == loaded) << "level.dat.copy is not the world";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, InterruptedPassTest,
                         ::testing::ValuesIn(killCases({"Health", "InventoryTwoCycles"})),
                         KillCaseName());

}  // namespace

namespace {

// The start copy is the user's way back, so every run that made one puts it on the disk before
// it ends: an edit before it replaces level.dat, a run without an edit at its end.
TEST(StartCopySyncTest, EveryRunThatMakesTheCopySyncsIt) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const Bytes world = makeSampleWorld({});
  // A world in today's layout keeps the player, and its health, elsewhere.
  const Bytes noHealth = makeSampleWorld({.layout = WorldLayout::today});
  const Bytes gzip = toBytes(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x0a\x00", 12));
  struct Case {
    std::string name;
    Bytes world;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"input ends at the menu", world, "x\n"},
      {"a file that is no world", gzip, "x\nk\n"},
      {"health refused", world, "x\ny\nHealth\n256\nk\n"},
      {"nothing to change", noHealth, "x\ny\nHealth\n30\nk\n"},
      {"health edited", world, "x\ny\nHealth\n30\nk\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    folder.write("level.dat", c.world);
    std::size_t synced = 0;
    for (const TracedCall& call : traceCalls(folder.path(), c.input, {"fsync", "fdatasync"})) {
      synced += call.file == "level.dat.copy" ? 1u : 0u;
    }
    EXPECT_EQ(synced, 1u);
  }
}

}  // namespace
