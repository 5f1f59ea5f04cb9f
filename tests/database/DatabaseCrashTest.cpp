// A record written back and the writer killed (SIGKILL) or interrupted (SIGINT, whose cleanup
// removes the working file) on entering each of its calls that opens, writes, syncs, renames or
// removes a file, by strace: stock LevelDB, on a copy of what is left, reads the old record or
// the new one, never fails, and reads every other key as it was; every file that was there is
// as it was; the only file left beside them is the temporary file LevelDB removes itself (never
// after an interrupt) or the whole new log. A later write then works as ever.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "KillPoints.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, Bytes>;

// A value that takes the writer three of its 64 KiB buffers.
constexpr std::size_t kValueSize = 150 * 1024;

RunOptions writer(const std::string& key) {
  RunOptions options;
  options.program = ZORV_WRITE_RECORD;
  options.arguments = {"db", key, "value.bin"};
  return options;
}

// A world folder with the sample database and the value to write.
struct World {
  ScratchFolder folder;
  World(const ScratchFolder& pristine) {
    fs::copy(pristine.path(), folder.path(), fs::copy_options::recursive);
  }
  Files database() const { return fixture::databaseFiles(folder.path() / "db"); }
};

struct Stop {
  std::string name;
  int signal;
};

struct CrashCase {
  KillPointKind kind;
  Stop stop;
};

std::vector<CrashCase> crashCases() {
  std::vector<CrashCase> cases;
  for (const Stop& stop : {Stop{"Killed", SIGKILL}, Stop{"Interrupted", SIGINT}}) {
    // The writer copies nothing in the kernel, and links only where renameat2 is missing.
    for (const KillPointKind& kind : killPointKinds()) {
      if (kind.label != "KernelCopy" && kind.label != "Link") {
        cases.push_back({kind, stop});
      }
    }
  }
  return cases;
}

std::ostream& operator<<(std::ostream& out, const CrashCase& crash) {
  return out << crash.stop.name << " at " << crash.kind.label;
}

class DatabaseCrashTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  static void SetUpTestSuite() {
    pristine_ = new ScratchFolder;
    fixture::makeDatabase(pristine_->path() / "db", samples::players());
    pristine_->write("value.bin", samples::valueOf("new", kValueSize));
  }
  static void TearDownTestSuite() {
    delete pristine_;
    pristine_ = nullptr;
  }

  static ScratchFolder* pristine_;
};

ScratchFolder* DatabaseCrashTest::pristine_ = nullptr;

TEST_P(DatabaseCrashTest, LeavesTheOldRecordOrTheNewOne) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const CrashCase& crash = GetParam();
  const std::string& key = samples::kLocalPlayer;
  const Bytes newValue = samples::valueOf("new", kValueSize);
  const Files before = World(*pristine_).database();
  const fixture::LevelDbReading old = fixture::readWithLevelDb(pristine_->path() / "db");
  ASSERT_EQ(old.error, "");
  std::map<std::string, Bytes> written = old.contents;
  written[key] = newValue;

  // The uninterrupted write, and the log it makes.
  std::string newLog;
  Bytes wholeLog;
  std::vector<TracedCall> calls;
  {
    World world(*pristine_);
    calls = traceCalls(world.folder.path(), "", crash.kind.syscalls, &newLog, writer(key));
    ASSERT_FALSE(newLog.empty());
    newLog = newLog.substr(0, newLog.size() - 1);
    wholeLog = world.folder.read(newLog);
    ASSERT_FALSE(wholeLog.empty()) << newLog;
  }
  const std::string temporary = newLog.substr(0, newLog.size() - 4) + ".dbtmp";
  const std::vector<TracedCall> points = killPointsAmong(calls, crash.kind, kSanitized ? 4 : 8);
  if (points.empty()) {
    GTEST_SKIP() << "the writer makes no call of this kind";
  }
  std::size_t leftOld = 0;
  for (const TracedCall& call : points) {
    SCOPED_TRACE("stopped on entering " + call.name + " call " + std::to_string(call.number) +
                 ": " + call.line);
    World world(*pristine_);
    RunOptions options = writer(key);
    options.wrapper = straceInjecting(
        call.name, call.number,
        "signal=" + std::string(crash.stop.signal == SIGKILL ? "KILL" : "INT"), false);
    ToolRun run = runTool(world.folder.path(), "", options);
    ASSERT_FALSE(run.exitedNormally) << "the writer was not stopped; it printed:\n" << run.output;
    ASSERT_EQ(run.signal, crash.stop.signal);

    Files after = world.database();
    for (const auto& [name, bytes] : before) {
      EXPECT_TRUE(after.count(name) == 1 && after.at(name) == bytes) << name << " changed";
      after.erase(name);
    }
    for (const auto& [name, bytes] : after) {
      const bool wholeNewLog = "db/" + name == newLog && bytes == wholeLog;
      const bool leftTemporary = "db/" + name == temporary && crash.stop.signal == SIGKILL;
      EXPECT_TRUE(wholeNewLog || leftTemporary) << "left " << name;
    }
    const fixture::LevelDbReading levelDb = fixture::readWithLevelDb(world.folder.path() / "db");
    ASSERT_EQ(levelDb.error, "");
    EXPECT_TRUE(levelDb.contents == old.contents || levelDb.contents == written)
        << "LevelDB reads neither the old database nor the written one";
    leftOld += levelDb.contents == old.contents ? 1u : 0u;

    // Written again, it is written.
    ToolRun again = runTool(world.folder.path(), "", writer(key));
    EXPECT_EQ(again.exitStatus, 0) << again.output;
    EXPECT_TRUE(fixture::readWithLevelDb(world.folder.path() / "db").contents == written);
  }
  std::cout << "[ stopped  ] at " << crash.kind.label << ": " << points.size() << " points, "
            << leftOld << " left the old record\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, DatabaseCrashTest, ::testing::ValuesIn(crashCases()),
                         [](const auto& crash) {
                           return crash.param.stop.name + "At" + crash.param.kind.label;
                         });

}  // namespace
