// An earlier level.dat.copy that holds another world than level.dat, looked at call by call: it
// is renamed to level.dat.copy.1 and the rename is on the disk before the new start copy takes
// its name; a file system that can't rename without replacing (EINVAL) still keeps it, through
// a hard link. Each other failed call on the way is told with its reason and stops the run with
// the earlier world kept: an open or a read of the copy while it is compared, the folder's
// listing for the next number and the rename, with nothing renamed; the folder's sync after the
// rename, with no new start copy made.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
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

using namespace transcript;
using Files = std::map<std::string, Bytes>;

const std::string kEdit = "x y Health 30 x";
const std::string kKept = "Your earlier level.dat.copy is kept as level.dat.copy.1. \n";

// A world, and an earlier one of the same size in level.dat.copy: the two must be read to be
// told apart.
struct Folder {
  Bytes world = makeSampleWorld({});
  Bytes earlier = makeSampleWorld({.health = 7});

  void fill(const ScratchFolder& folder) const {
    folder.write("level.dat", world);
    folder.write("level.dat.copy", earlier);
  }
};

std::string keptAndEdited(const Bytes& world) {
  std::string output =
      upToMenuOfSize(world.size()) + kSettingQuestion + kHealthQuestion + kHealthDone;
  return output.insert(output.find(kLoading) + kLoading.size(), kKept);
}

TEST(EarlierCopyTest, TheRenameIsSyncedBeforeTheStartCopyTakesTheName) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const Folder start;
  ScratchFolder folder;
  start.fill(folder);
  std::vector<std::string> traced = kSyncCalls;
  traced.insert(traced.end(), kRenameCalls.begin(), kRenameCalls.end());
  traced.insert(traced.end(), kOpenCalls.begin(), kOpenCalls.end());
  const std::vector<TracedCall> calls = traceCalls(folder.path(), kEdit, traced);
  const auto kept = std::find_if(calls.begin(), calls.end(), [](const TracedCall& call) {
    return isOneOf(call.name, kRenameCalls) && call.file == "level.dat.copy" &&
           call.target == "level.dat.copy.1" && call.result == 0;
  });
  ASSERT_NE(kept, calls.end()) << "level.dat.copy is not renamed to level.dat.copy.1";
  const auto made = std::find_if(kept, calls.end(), [](const TracedCall& call) {
    return isOneOf(call.name, kOpenCalls) && call.file == "level.dat.copy" &&
           call.opensForWriting();
  });
  ASSERT_NE(made, calls.end()) << "no start copy is made after the rename";
  EXPECT_TRUE(std::any_of(kept, made, [](const TracedCall& call) {
    return isOneOf(call.name, kSyncCalls) && call.opensFolder() && call.result == 0;
  })) << "the folder is not synced between the rename and the new start copy";
  EXPECT_EQ(readFile(folder.path() / "level.dat.copy.1"), start.earlier);
}

using Matches = std::function<bool(const TracedCall&)>;
using Failing = std::function<std::optional<Injection>(const std::vector<TracedCall>&)>;

// The first call that matches, after the first call that `after` matches when it is given,
// made to fail with error.
Failing failFirst(Matches matches, const std::string& error, Matches after = {}) {
  return [=](const std::vector<TracedCall>& calls) -> std::optional<Injection> {
    auto from = calls.begin();
    if (after) {
      from = std::find_if(calls.begin(), calls.end(), after);
      from = from == calls.end() ? from : from + 1;
    }
    const auto found = std::find_if(from, calls.end(), matches);
    if (found == calls.end()) {
      return std::nullopt;
    }
    return Injection{found->name, found->number, "error=" + error};
  };
}

bool opensTheCopyToCompare(const TracedCall& call) {
  return isOneOf(call.name, kOpenCalls) && call.file == "level.dat.copy" && !call.opensForWriting();
}

const std::vector<std::string> kStatCalls = {"newfstatat", "statx", "lstat", "stat"};

// By its name, not through a descriptor of it.
bool looksAtTheCopy(const TracedCall& call) {
  return isOneOf(call.name, kStatCalls) &&
         call.line.find("\"level.dat.copy\"") != std::string::npos;
}

bool readsTheCopy(const TracedCall& call) {
  return call.name == "read" && call.file == "level.dat.copy";
}

bool listsTheFolder(const TracedCall& call) {
  return call.name == "getdents64" && call.file == ".";
}

bool keepsTheEarlierCopy(const TracedCall& call) {
  return isOneOf(call.name, kRenameCalls) && call.file == "level.dat.copy" &&
         call.target == "level.dat.copy.1";
}

bool syncsTheFolder(const TracedCall& call) {
  return isOneOf(call.name, kSyncCalls) && call.opensFolder();
}

std::vector<std::string> joined(std::vector<std::string> names,
                                const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

struct InjectedCase {
  std::string name;
  // The call to make fail, from an undisturbed run's calls.
  Failing failing;
  std::vector<std::string> traced;
  std::string output;
  int exitStatus;
  Files files;
};

std::vector<InjectedCase> injectedCases() {
  const Folder start;
  const Bytes healthier = makeSampleWorld({.health = 30});
  const Files untouched = {{"level.dat", start.world}, {"level.dat.copy", start.earlier}};
  const auto stopped = [](const std::string& verb, const std::string& file,
                          const std::string& reason) {
    return kStartScreen + kLoading + couldNot(verb, file, reason) + kStartCopyFailed;
  };
  return {
      // As on file systems without RENAME_NOREPLACE: the earlier copy gets a hard link, then
      // loses its first.
      {"NoRenameWithoutReplacing",
       [](const std::vector<TracedCall>&) {
         return std::optional<Injection>({"renameat2", kEveryCall, "error=EINVAL"});
       },
       {},
       keptAndEdited(start.world),
       0,
       {{"level.dat", healthier},
        {"level.dat.copy", start.world},
        {"level.dat.copy.1", start.earlier}}},
      {"TheCopyCannotBeOpened", failFirst(opensTheCopyToCompare, "EACCES"), kOpenCalls,
       stopped("open", "level.dat.copy", "Permission denied"), 2, untouched},
      // What it is can't be told: it may be an earlier world all the same.
      {"TheCopyCannotBeToldForWhatItIs", failFirst(looksAtTheCopy, "EIO"), kStatCalls,
       stopped("open", "level.dat.copy", "Input/output error"), 2, untouched},
      {"AReadOfTheCopyFails",
       failFirst(readsTheCopy, "EIO"),
       {"read"},
       stopped("read", "level.dat.copy", "Input/output error"),
       2,
       untouched},
      // The next free number can't be known.
      {"TheFolderCannotBeListed",
       failFirst(listsTheFolder, "EIO"),
       {"getdents64"},
       stopped("read", "this folder", "Input/output error"),
       2,
       untouched},
      {"TheCopyCannotBeRenamed", failFirst(keepsTheEarlierCopy, "EACCES"), kRenameCalls,
       stopped("rename", "level.dat.copy", "Permission denied"), 2, untouched},
      // Without the rename on the disk, a power cut could lose the earlier world to the new
      // start copy: none is made.
      {"TheFolderSyncAfterTheRenameFails",
       failFirst(syncsTheFolder, "EIO", keepsTheEarlierCopy),
       joined(kSyncCalls, kRenameCalls),
       stopped("sync", "this folder", "Input/output error"),
       2,
       {{"level.dat", start.world}, {"level.dat.copy.1", start.earlier}}},
  };
}

std::ostream& operator<<(std::ostream& out, const InjectedCase& injected) {
  return out << injected.name;
}

class EarlierCopyFailureTest : public ::testing::TestWithParam<InjectedCase> {};

TEST_P(EarlierCopyFailureTest, KeepsTheEarlierWorld) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const InjectedCase& injected = GetParam();
  const Folder start;
  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    start.fill(folder);
    calls = traceCalls(folder.path(), kEdit, injected.traced);
  }
  const std::optional<Injection> failing = injected.failing(calls);
  ASSERT_TRUE(failing) << "the run makes no such call";
  ScratchFolder folder;
  start.fill(folder);
  RunOptions options;
  options.wrapper = straceInjecting({*failing}, false);
  ToolRun run = runTool(folder.path(), kEdit, options);
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.output, injected.output);
  EXPECT_EQ(run.exitStatus, injected.exitStatus);
  EXPECT_EQ(filesIn(folder.path()), injected.files);
}

INSTANTIATE_TEST_SUITE_P(Calls, EarlierCopyFailureTest, ::testing::ValuesIn(injectedCases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
