// An earlier level.dat.copy that holds another world than level.dat, looked at call by call: it
// is renamed to level.dat.copy.1 and the rename is on the disk before the new start copy takes
// its name; a file system that can't rename without replacing (EINVAL) still keeps it, through
// a hard link; and a read of it that fails while it is compared is told, with nothing renamed.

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

struct InjectedCase {
  std::string name;
  // The call to make fail, from an undisturbed run's calls.
  std::function<std::optional<Injection>(const std::vector<TracedCall>&)> failing;
  std::vector<std::string> traced;
  std::string output;
  int exitStatus;
  Files files;
};

std::vector<InjectedCase> injectedCases() {
  const Folder start;
  const Bytes healthier = makeSampleWorld({.health = 30});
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
      {"AReadOfTheCopyFails",
       [](const std::vector<TracedCall>& calls) -> std::optional<Injection> {
         for (const TracedCall& call : calls) {
           if (call.name == "read" && call.file == "level.dat.copy") {
             return Injection{call.name, call.number, "error=EIO"};
           }
         }
         return std::nullopt;
       },
       {"read"},
       kStartScreen + kLoading + couldNot("read", "level.dat.copy", "Input/output error") +
           kStartCopyFailed,
       2,
       {{"level.dat", start.world}, {"level.dat.copy", start.earlier}}},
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
