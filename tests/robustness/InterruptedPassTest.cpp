// Interrupts in the middle of the work: strace delivers Ctrl-C's SIGINT, a closed window's
// SIGHUP or SIGTERM as the tool enters one of its calls on the folder's files, over a world of
// several stream buffers. The run must end by that signal with level.dat whole, its working
// files removed and level.dat.copy kept once it is complete.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

constexpr std::uint64_t kFillerBytes = 300 * 1024;
constexpr std::size_t kWritePoints = kSanitized ? 4 : 8;

struct InterruptCase {
  std::string pathName;
  std::string label;
  std::vector<std::string> syscalls;
  bool spread;  // a few of the calls, else every one
};

std::ostream& operator<<(std::ostream& out, const InterruptCase& interruptCase) {
  return out << interruptCase.pathName << " interrupted at " << interruptCase.label;
}

std::vector<InterruptCase> interruptCases() {
  std::vector<InterruptCase> cases;
  for (const char* path : {"Health", "InventoryTwoCycles"}) {
    cases.push_back({path, "Write", {"write", "writev", "pwrite64"}, true});
    cases.push_back({path, "CopyOrSync", {"copy_file_range", "fsync", "fdatasync"}, false});
    cases.push_back(
        {path, "LinkOrRename", {"link", "linkat", "rename", "renameat", "renameat2"}, false});
  }
  return cases;
}

class InterruptedPassTest : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedPassTest, EndsBySignalAndLeavesOnlyTheWorldAndItsCopy) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const InterruptCase& interruptCase = GetParam();
  const EditPath path = pathNamed(interruptCase.pathName, kFillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  const std::string input = path.input;

  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    for (const TracedCall& call : traceCalls(folder.path(), input, interruptCase.syscalls)) {
      if (!call.file.empty()) {
        calls.push_back(call);
      }
    }
  }
  ASSERT_FALSE(calls.empty()) << "the edit makes no such call on the folder's files";
  if (interruptCase.spread) {
    calls = spreadOver(calls, kWritePoints);
  }
  const int signals[] = {SIGINT, SIGHUP, SIGTERM};
  std::size_t point = 0;
  for (const TracedCall& call : calls) {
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
    // Only while the start copy is being written does an interrupt remove it: the kernel
    // copies only the start copy here, from level.dat.
    const bool copyBeingWritten =
        call.name == "copy_file_range" || (call.file == "level.dat.copy" && call.name != "fsync");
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

INSTANTIATE_TEST_SUITE_P(EditingPaths, InterruptedPassTest, ::testing::ValuesIn(interruptCases()),
                         [](const auto& test) {
                           return test.param.pathName + "_" + test.param.label;
                         });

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
  struct Case {
    std::string name;
    Bytes world;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"input ends at the menu", world, "x\n"},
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
