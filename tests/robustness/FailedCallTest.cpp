// Makes one system call of an edit fail, for every call the edit makes on the files of its
// folder: each open, read, write, close and fsync, and the rename that replaces level.dat.
// Failures a full disk cannot produce are among them: a close that reports ENOSPC (as network
// file systems do), an fsync that reports EIO, a rename that is refused after "DONE!" has been
// shown. The run must either finish the edit or say what it could not do, leave level.dat as
// it was loaded and remove its working files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"

namespace {

// How many of the calls of a kind are made to fail, spread from the first to the last: all of
// them, except that a sanitized tool, several times slower under strace, gets a spread.
constexpr std::size_t kCallsToFail = kSanitized ? 8 : SIZE_MAX;

struct FailureKind {
  std::string label;
  std::vector<std::string> syscalls;
  std::string error;
};

const std::vector<FailureKind> kFailureKinds = {
    {"Open", {"open", "openat"}, "EACCES"},
    {"Read", {"read"}, "EIO"},
    {"Write", {"write", "writev", "pwrite64"}, "ENOSPC"},
    {"Close", {"close"}, "ENOSPC"},
    {"Fsync", {"fsync", "fdatasync"}, "EIO"},
    {"Rename", {"rename", "renameat", "renameat2"}, "EACCES"},
};

struct FailureCase {
  std::string pathName;
  FailureKind kind;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& failureCase) {
  return out << failureCase.pathName << " with a failing " << failureCase.kind.label;
}

std::vector<FailureCase> failureCases() {
  std::vector<FailureCase> cases;
  for (const EditPath& path : editingPaths(0)) {
    for (const FailureKind& kind : kFailureKinds) {
      cases.push_back({path.name, kind});
    }
  }
  return cases;
}

const std::string kStartCopyFailed = "level.dat was not changed. \n";
const std::string kCouldNotReplace = "Could not replace level.dat: Permission denied \n";
// What the tool says when it cannot open level.dat at all.
const std::string kCannotOpenWorld =
    "There was an error! \n"
    "Are you useing a level.dat? \n";

// Checks a run in which one call failed; true when it finished the edit.
bool expectFinishedOrPlainFailure(const ToolRun& run, const std::map<std::string, Bytes>& files,
                                  const Bytes& loaded, const Bytes& edited) {
  EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, 0);
  auto world = files.find("level.dat");
  if (world == files.end()) {
    ADD_FAILURE() << "level.dat is gone";
    return false;
  }
  if (world->second == edited) {
    // A failure that only shortened the slot listing may have been mentioned; none of the
    // edit's own failures may have been.
    EXPECT_TRUE(contains(run.output, kDone)) << run.output;
    EXPECT_FALSE(contains(run.output, kNothingChanged)) << run.output;
    EXPECT_FALSE(contains(run.output, kStartCopyFailed)) << run.output;
    expectFolder(files, edited, loaded, loaded, edited);
    return true;
  }
  EXPECT_TRUE(world->second == loaded)
      << "level.dat is " << whichWorld(world->second, loaded, edited);
  EXPECT_FALSE(contains(run.output, kDone) && !contains(run.output, kCouldNotReplace))
      << run.output;

  // The start copy failed, or level.dat could not even be opened, and the run stopped there.
  // What there is of the copy can only be the start of the world.
  auto expectStartCopyFailed = [&] {
    std::map<std::string, Bytes> others = files;
    if (auto copy = others.find("level.dat.copy"); copy != others.end()) {
      EXPECT_LE(copy->second.size(), loaded.size());
      EXPECT_TRUE(std::equal(copy->second.begin(), copy->second.end(), loaded.begin()))
          << "level.dat.copy is not the start of the world";
      others.erase(copy);
    }
    expectFolder(others, loaded, std::nullopt, loaded, edited);
  };
  if (contains(run.output, kCannotOpenWorld)) {
    expectStartCopyFailed();
    return false;
  }
  const std::size_t failure = run.output.find("Could not ");
  if (failure == std::string::npos) {
    ADD_FAILURE() << "the edit did not finish and the tool did not say why:\n" << run.output;
    return false;
  }
  const std::size_t lineEnd = run.output.find('\n', failure);
  const std::string said = run.output.substr(
      failure, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - failure);
  const std::string after = run.output.substr(failure + said.size());
  if (after.rfind(kStartCopyFailed, 0) == 0) {
    expectStartCopyFailed();
  } else {
    EXPECT_EQ(after.rfind(kNothingChanged, 0), 0u) << "after \"" << said << "\":\n" << after;
    expectFolder(files, loaded, loaded, loaded, edited);
  }
  // "DONE!" comes once the new world is ready, just before it is renamed into place.
  if (contains(run.output, kDone)) {
    EXPECT_EQ(said, kCouldNotReplace) << run.output;
    EXPECT_LT(run.output.find(kDone), failure);
  }
  return false;
}

class FailedCallTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedCallTest, FinishesOrFailsPlainly) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const FailureCase& failureCase = GetParam();
  // A small world: each file is one write buffer, so every call can be tried quickly. The
  // full-disk tests fail writes inside bigger files.
  const EditPath path = pathNamed(failureCase.pathName, 0);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  const std::string input = answersOf(parseScript(path.script), 0, SIZE_MAX);

  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    calls = traceCalls(folder.path(), input, failureCase.kind.syscalls);
  }
  std::vector<TracedCall> onFolderFiles;
  for (const TracedCall& call : calls) {
    if (!call.file.empty()) {
      onFolderFiles.push_back(call);
    }
  }
  std::size_t tried = 0;
  std::size_t finished = 0;
  for (const TracedCall& call : spreadOver(onFolderFiles, kCallsToFail)) {
    SCOPED_TRACE("failing " + call.name + " call " + std::to_string(call.number) + " with " +
                 failureCase.kind.error + ": " + call.line);
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper =
        straceInjecting(call.name, call.number, "error=" + failureCase.kind.error, false);
    ToolRun run = runTool(folder.path(), input, options);
    ++tried;
    finished += expectFinishedOrPlainFailure(run, filesIn(folder.path()), loaded, edited) ? 1 : 0;
  }
  ASSERT_GT(tried, 0u) << "the edit makes no such call on the files of its folder";
  std::cout << "[ failed   ] " << failureCase.pathName << " at " << failureCase.kind.label << ": "
            << tried << " calls failed one at a time; the edit still finished " << finished
            << " times\n";
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, FailedCallTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) {
                           return info.param.pathName + "_" + info.param.kind.label;
                         });

}  // namespace
