// Kills the tool with SIGKILL at exact moments of each edit: at every rename, unlink, fsync
// and open it makes, and at a spread of its writes, by having strace deliver the signal when
// the tool enters the Nth such call. Whenever it dies, level.dat must be whole: the world as
// loaded or the finished edit, never a mix and never missing. A second, uninterrupted run in
// the same folder must then finish the edit despite whatever the killed run left behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

namespace {

// A world big enough that every file takes several of the tool's 64 KiB write buffers.
constexpr std::uint64_t kFillerBytes = 300 * 1024;
// How many of a run's writes are picked as kill points, spread evenly from first to last.
constexpr std::size_t kWriteKillPoints = 15;

// Calls of one kind, under each name the C library may use for it.
struct CallKind {
  std::string label;
  std::vector<std::string> syscalls;
  bool everyCall;  // every call is a kill point; otherwise a spread of them
};

const std::vector<CallKind> kCallKinds = {
    {"Rename", {"rename", "renameat", "renameat2"}, true},
    {"Unlink", {"unlink", "unlinkat"}, true},
    {"Fsync", {"fsync", "fdatasync"}, true},
    {"Open", {"open", "openat"}, true},
    {"Write", {"write", "writev", "pwrite64"}, false},
};

struct CrashCase {
  std::string pathName;
  CallKind kind;
};

std::ostream& operator<<(std::ostream& out, const CrashCase& crashCase) {
  return out << crashCase.pathName << " killed at " << crashCase.kind.label;
}

std::vector<CrashCase> crashCases() {
  std::vector<CrashCase> cases;
  for (const EditPath& path : editingPaths(0)) {
    for (const CallKind& kind : kCallKinds) {
      cases.push_back({path.name, kind});
    }
  }
  return cases;
}

// Why strace cannot be used here, or empty when it can.
std::string straceUnavailable() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    return "strace is not installed (scripts/install-deps installs it)";
  }
  if (std::system("strace -f -qq -o /dev/null -e trace=none true >/dev/null 2>&1") != 0) {
    return "strace cannot trace here: ptrace is not permitted";
  }
  return {};
}

// The tool's environment under strace. LeakSanitizer cannot work in a traced process, so a
// sanitized build must not try.
std::string sanitizerOptions() {
  const char* current = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (current != nullptr ? std::string(current) + ":" : "") +
         "detect_leaks=0";
}

// How often the tool makes each system call of interest in an uninterrupted run.
std::map<std::string, std::size_t> countCalls(const EditPath& path, const std::string& input) {
  std::string traced;
  for (const CallKind& kind : kCallKinds) {
    for (const std::string& name : kind.syscalls) {
      traced += (traced.empty() ? "?" : ",?") + name;
    }
  }
  ScratchFolder logFolder;
  const std::string log = (logFolder.path() / "calls").string();
  ScratchFolder folder;
  folder.write("level.dat", path.loadedBytes());
  // Only the tool itself is traced: the children that clear the screen count their own calls.
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-o", log, "-e", "trace=" + traced, "-E", sanitizerOptions()};
  ToolRun run = runTool(folder.path(), input, options);
  EXPECT_TRUE(run.exitedNormally && run.exitStatus == 0)
      << "the counting run under strace failed: signal " << run.signal << ", status "
      << run.exitStatus;
  std::map<std::string, std::size_t> counts;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t paren = line.find('(');
    if (paren != std::string::npos && paren > 0 && line[0] != '-' && line[0] != '+') {
      ++counts[line.substr(0, paren)];
    }
  }
  return counts;
}

std::vector<std::size_t> killPoints(std::size_t calls, bool everyCall) {
  std::vector<std::size_t> points;
  if (everyCall || calls <= kWriteKillPoints) {
    for (std::size_t n = 1; n <= calls; ++n) {
      points.push_back(n);
    }
    return points;
  }
  for (std::size_t i = 0; i < kWriteKillPoints; ++i) {
    points.push_back(1 + i * (calls - 1) / (kWriteKillPoints - 1));
  }
  return points;
}

class CrashSafetyTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashSafetyTest, LevelDatIsAlwaysWhole) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const CrashCase& crashCase = GetParam();
  const EditPath path = pathNamed(crashCase.pathName, kFillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  ASSERT_TRUE(loaded != edited) << "the edit changes nothing";
  const std::string input = answersOf(parseScript(path.script), 0, SIZE_MAX);

  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    ToolRun run = runTool(folder.path(), input);
    ASSERT_TRUE(contains(run.output, kDone)) << run.output;
    ASSERT_TRUE(folder.read("level.dat") == edited)
        << "an uninterrupted run leaves level.dat as "
        << whichWorld(folder.read("level.dat"), loaded, edited);
  }

  const std::map<std::string, std::size_t> counts = countCalls(path, input);
  std::size_t kindCalls = 0;
  std::size_t killed = 0;
  std::size_t leftLoaded = 0;
  for (const std::string& syscall : crashCase.kind.syscalls) {
    auto found = counts.find(syscall);
    if (found == counts.end()) {
      continue;
    }
    kindCalls += found->second;
    for (std::size_t n : killPoints(found->second, crashCase.kind.everyCall)) {
      SCOPED_TRACE("killed on entering " + syscall + " call " + std::to_string(n) + " of " +
                   std::to_string(found->second));
      ScratchFolder folder;
      folder.write("level.dat", loaded);
      RunOptions options;
      // -D keeps the tool the harness's own child, so its hang alarm and exit status are its own.
      options.wrapper = {"strace", "-D",
                         "-f",     "-qq",
                         "-o",     "/dev/null",
                         "-e",     "trace=" + syscall,
                         "-e",     "inject=" + syscall + ":signal=KILL:when=" + std::to_string(n),
                         "-E",     sanitizerOptions()};
      ToolRun run = runTool(folder.path(), input, options);
      ASSERT_FALSE(run.exitedNormally) << "the tool was not killed; it printed:\n" << run.output;
      ASSERT_EQ(run.signal, SIGKILL);
      ++killed;

      ASSERT_TRUE(folder.has("level.dat")) << "level.dat is gone";
      const Bytes afterKill = folder.read("level.dat");
      ASSERT_TRUE(afterKill == loaded || afterKill == edited)
          << "level.dat is " << whichWorld(afterKill, loaded, edited);
      leftLoaded += afterKill == loaded ? 1 : 0;

      // Starting again must work whatever the killed run left; the edit gives the same world
      // when made twice.
      ToolRun again = runTool(folder.path(), input);
      ASSERT_TRUE(again.exitedNormally) << "ended by signal " << again.signal;
      EXPECT_EQ(again.exitStatus, 0);
      EXPECT_TRUE(contains(again.output, kDone)) << again.output;
      expectFolder(folder.files(), edited, afterKill, loaded, edited);
    }
  }
  ASSERT_GT(kindCalls, 0u) << "an uninterrupted run makes no such call";
  std::cout << "[ killed   ] " << crashCase.pathName << " at " << crashCase.kind.label << ": "
            << killed << " kill points of " << kindCalls << " calls; level.dat was as loaded "
            << leftLoaded << " times, the edited world " << killed - leftLoaded << " times\n";
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, CrashSafetyTest, ::testing::ValuesIn(crashCases()),
                         [](const auto& info) {
                           return info.param.pathName + "_" + info.param.kind.label;
                         });

}  // namespace
