// A record written back while a call fails (planted by strace), while the disk fills up, or
// through the system's other ways to rename and write: a failure says plainly what could not
// be done and leaves the database exactly as it was, with no working file; where the system
// only works otherwise, the record is written all the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "DatabaseSamples.h"
#include "PlantedFaults.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "TmpfsMount.h"
#include "ToolRun.h"
#include "database/WorldDatabase.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, Bytes>;

constexpr std::size_t kValueSize = 20 * 1024;

RunOptions writer() {
  RunOptions options;
  options.program = ZORV_WRITE_RECORD;
  options.arguments = {"db", samples::kLocalPlayer, "value.bin"};
  return options;
}

Bytes newValue() {
  return samples::valueOf("new", kValueSize);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class WriteFailureTest : public ::testing::Test {
 protected:
  WriteFailureTest() {
    fixture::makeDatabase(pristine.path() / "db", samples::players());
    pristine.write("value.bin", newValue());
    before = fixture::databaseFiles(pristine.path() / "db");
    old = fixture::readWithLevelDb(pristine.path() / "db").contents;
    written = old;
    written[samples::kLocalPlayer] = newValue();
  }

  // A world to write in, as the sample is.
  void freshWorld(ScratchFolder& world) const {
    fs::remove_all(world.path());
    fs::copy(pristine.path(), world.path(), fs::copy_options::recursive);
  }

  // Writes the record into a fresh world with nothing in the way: the name of the log the
  // writer makes there ("db/NNNNNN.log"), the same name every write into the sample takes.
  std::string cleanWriteLog(ScratchFolder& world) const {
    freshWorld(world);
    const ToolRun clean = runTool(world.path(), "", writer());
    EXPECT_EQ(clean.exitStatus, 0) << clean.output;
    return clean.output.empty() ? std::string() : clean.output.substr(0, clean.output.size() - 1);
  }

  void expectUnchanged(const ScratchFolder& world) const {
    EXPECT_TRUE(fixture::databaseFiles(world.path() / "db") == before)
        << "the database's files are not as they were";
  }

  // The new log, whole, and nothing else changed: LevelDB reads the record written.
  void expectWritten(const ScratchFolder& world, const std::string& newLog) const {
    Files after = fixture::databaseFiles(world.path() / "db");
    EXPECT_EQ(after.erase(newLog.substr(3)), 1u) << newLog << " is not there";
    EXPECT_TRUE(after == before) << "files came, went or changed";
    EXPECT_TRUE(fixture::readWithLevelDb(world.path() / "db").contents == written);
  }

  ScratchFolder pristine;
  Files before;
  std::map<std::string, Bytes> old;
  std::map<std::string, Bytes> written;
};

struct FailedCall {
  std::string name;
  std::vector<std::string> syscalls;
  std::function<bool(const TracedCall&)> isIt;  // the first such call fails
  std::string error;
  std::string said;  // NEW stands for the new log's number
};

const std::vector<FailedCall> kFailedCalls = {
    {"TakingTheLock",
     {"fcntl"},
     [](const TracedCall& call) { return call.line.find("F_SETLK") != std::string::npos; },
     "EAGAIN",
     "Could not lock db/LOCK: another program is using it \n"},
    {"OpeningTheLockFile", kOpenCalls,
     [](const TracedCall& call) { return call.path == "db/LOCK"; }, "EACCES",
     "Could not lock db/LOCK: Permission denied \n"},
    {"ListingTheFolder",
     {"getdents64"},
     [](const TracedCall&) { return true; },
     "EIO",
     "Could not read db: Input/output error \n"},
    {"ReadingTheManifest",
     {"pread64"},
     [](const TracedCall& call) { return call.path.find("MANIFEST") != std::string::npos; },
     "EIO",
     "Could not read db/MANIFEST-000002: Input/output error \n"},
    {"ReadingTheLog",
     {"pread64"},
     [](const TracedCall& call) { return endsWith(call.path, ".log"); },
     "EIO",
     "Could not read db/LOG: Input/output error \n"},
    {"CreatingTheTemporaryFile", kOpenCalls,
     [](const TracedCall& call) { return endsWith(call.path, ".dbtmp"); }, "EACCES",
     "Could not create db/NEW.dbtmp: Permission denied \n"},
    {"WritingIt",
     {"write"},
     [](const TracedCall& call) { return endsWith(call.path, ".dbtmp"); },
     "ENOSPC",
     "Could not write db/NEW.dbtmp: No space left on device \n"},
    {"SyncingIt", kSyncCalls, [](const TracedCall& call) { return endsWith(call.path, ".dbtmp"); },
     "EIO", "Could not sync db/NEW.dbtmp: Input/output error \n"},
    {"RenamingIt", kRenameCalls, [](const TracedCall&) { return true; }, "EIO",
     "Could not rename db/NEW.dbtmp: Input/output error \n"},
    {"SyncingTheFolder", kSyncCalls, [](const TracedCall& call) { return call.path == "db"; },
     "EIO", "Could not sync db: Input/output error \n"},
};

TEST_F(WriteFailureTest, AFailedCallIsAPlainFailureThatChangesNothing) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ScratchFolder world;
  const std::string newLog = cleanWriteLog(world);
  ASSERT_FALSE(newLog.empty());
  const std::string number = newLog.substr(3, newLog.size() - 7);
  for (const FailedCall& failed : kFailedCalls) {
    SCOPED_TRACE(failed.name);
    freshWorld(world);
    std::vector<TracedCall> calls =
        traceCalls(world.path(), "", failed.syscalls, nullptr, writer());
    auto call = std::find_if(calls.begin(), calls.end(), failed.isIt);
    ASSERT_NE(call, calls.end()) << "the writer makes no such call";
    freshWorld(world);
    RunOptions options = writer();
    options.wrapper = straceInjecting(call->name, call->number, "error=" + failed.error, false);
    ToolRun run = runTool(world.path(), "", options);
    std::string said = failed.said;
    if (const std::size_t at = said.find("NEW"); at != std::string::npos) {
      said.replace(at, 3, number);
    }
    if (failed.name == "ReadingTheLog") {
      said = "Could not read " + call->path + ": Input/output error \n";
    }
    EXPECT_EQ(run.output, said);
    EXPECT_EQ(run.exitStatus, 1);
    expectUnchanged(world);
  }
}

// Where the file system cannot rename without replacing (renameat2 missing), the new log takes
// its name through a hard link; where it has no hard links either, a plain rename once the name
// is seen free. Writes cut short by the system go on where they stopped.
TEST_F(WriteFailureTest, TheOtherWaysOfTheSystemWriteTheSameLog) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ScratchFolder world;
  const std::string newLog = cleanWriteLog(world);
  ASSERT_FALSE(newLog.empty());
  const Bytes log = world.read(newLog);
  struct Way {
    std::string name;
    RunOptions options;
  };
  RunOptions noRenameat2 = writer();
  noRenameat2.wrapper = straceInjecting("renameat2", kEveryCall, "error=ENOSYS", false);
  RunOptions noLinksEither = planted::withFaults(noRenameat2, {planted::kNoHardLinks});
  const std::vector<Way> ways = {
      {"no renameat2", noRenameat2},
      {"no renameat2 and no hard links", noLinksEither},
      {"writes of half their bytes", planted::withFaults(writer(), {planted::kHalfWrites})},
      {"writes of one byte", planted::withFaults(writer(), {planted::kOneByteWrites})},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    freshWorld(world);
    ToolRun run = runTool(world.path(), "", way.options);
    EXPECT_EQ(run.output, newLog + "\n");
    EXPECT_TRUE(world.read(newLog) == log) << "another log";
    expectWritten(world, newLog);
  }
}

// The disk fills up while the log is written: a plain failure, and the database as it was.
TEST_F(WriteFailureTest, AFullDiskIsAPlainFailure) {
  ScratchFolder world;
  TmpfsMount disk(world.path(), 4 << 20);
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << disk.error();
  }
  fs::copy(pristine.path() / "db", world.path() / "db", fs::copy_options::recursive);
  InsideFolder inside(world);
  FileResult<database::WorldDatabase> db = database::WorldDatabase::open("db");
  ASSERT_TRUE(db.ok()) << describe(db.failure());
  {
    // Every page the disk has left, taken.
    std::ofstream ballast("ballast", std::ios::binary);
    const std::string page(4096, 'b');
    while (ballast.write(page.data(), static_cast<std::streamsize>(page.size())) &&
           ballast.flush()) {
    }
  }
  FileResult<std::string> log =
      database::writeRecord(db.value(), samples::kLocalPlayer, newValue());
  ASSERT_FALSE(log.ok()) << "written on a full disk";
  const std::string said = describe(log.failure());
  EXPECT_EQ(said.rfind("Could not write db/", 0), 0u) << said;
  EXPECT_TRUE(endsWith(said, ".dbtmp: No space left on device \n")) << said;
  expectUnchanged(world);
}

}  // namespace
