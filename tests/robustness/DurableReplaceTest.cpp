// One traced run of each edit, looked at call by call. The new world must be on the disk
// before it takes level.dat's name, and the name on the disk after: the file that becomes
// level.dat is synced (through its staged name or the working file it is a link of) after its
// last write, then renamed over level.dat, then the folder is synced. The start copy, the
// user's way back, is synced before the rename too; where the file system gives files no second
// names, so that the staged world is a copy, that copy is. And every file the tool opens in its
// folder is closed again, on every path through the dialogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"

namespace {

std::vector<std::string> tracedCalls() {
  std::vector<std::string> traced = {"close", "flock"};
  for (const auto* names : {&kOpenCalls, &kWriteCalls, &kSyncCalls, &kRenameCalls, &kLinkCalls}) {
    traced.insert(traced.end(), names->begin(), names->end());
  }
  return traced;
}

std::vector<TracedCall> traceRun(const std::optional<Bytes>& world, const std::string& input,
                                 const std::vector<Injection>& injections = {}) {
  ScratchFolder folder;
  if (world) {
    folder.write("level.dat", *world);
  }
  return traceCalls(folder.path(), input, tracedCalls(), nullptr, {}, injections);
}

// Where the last write to any of the files is among calls[0, before), or nullopt.
std::optional<std::size_t> lastWrite(const std::vector<TracedCall>& calls, std::size_t before,
                                     const std::vector<std::string>& files) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < before; ++i) {
    if (isOneOf(calls[i].name, kWriteCalls) && isOneOf(calls[i].file, files)) {
      last = i;
    }
  }
  return last;
}

// Whether one of the files is synced among calls (after, before).
bool syncedBetween(const std::vector<TracedCall>& calls, std::optional<std::size_t> after,
                   std::size_t before, const std::vector<std::string>& files) {
  for (std::size_t i = after ? *after + 1 : 0; i < before; ++i) {
    if (isOneOf(calls[i].name, kSyncCalls) && calls[i].result == 0 &&
        isOneOf(calls[i].file, files)) {
      return true;
    }
  }
  return false;
}

std::string listing(const std::vector<TracedCall>& calls) {
  std::string text;
  for (const TracedCall& call : calls) {
    if (!call.file.empty()) {
      text += "  " + call.line + "\n";
    }
  }
  return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const EditPath& path) {
  return out << path.name;
}

namespace {

// The new world and the start copy are synced between their last writes and the rename over
// level.dat, and the folder after it.
void expectDurableReplace(const std::vector<TracedCall>& calls) {
  SCOPED_TRACE("the calls on the folder's files:\n" + listing(calls));
  std::vector<std::size_t> renames;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (isOneOf(calls[i].name, kRenameCalls) && calls[i].target == "level.dat" &&
        calls[i].result == 0) {
      renames.push_back(i);
    }
  }
  ASSERT_EQ(renames.size(), 1u) << "level.dat is not replaced exactly once";
  const std::size_t rename = renames.front();

  // The staged name, and any working file it was made a link of.
  std::vector<std::string> newWorld = {calls[rename].file};
  for (std::size_t i = 0; i < rename; ++i) {
    if (isOneOf(calls[i].name, kLinkCalls) && calls[i].result == 0 &&
        calls[i].target == calls[rename].file) {
      newWorld.push_back(calls[i].file);
    }
  }
  const std::optional<std::size_t> written = lastWrite(calls, rename, newWorld);
  ASSERT_TRUE(written) << "nothing is written to " << newWorld.front() << " before the rename";
  EXPECT_TRUE(syncedBetween(calls, written, rename, newWorld))
      << "the new world is not synced between its last write and the rename";

  const std::vector<std::string> startCopy = {"level.dat.copy"};
  const std::optional<std::size_t> copied = lastWrite(calls, rename, startCopy);
  ASSERT_TRUE(copied) << "nothing is written to level.dat.copy before the rename";
  EXPECT_TRUE(syncedBetween(calls, copied, rename, startCopy))
      << "level.dat.copy is not synced between its last write and the rename";

  bool folderSynced = false;
  for (std::size_t i = rename + 1; i < calls.size(); ++i) {
    folderSynced = folderSynced || (isOneOf(calls[i].name, kSyncCalls) && calls[i].result == 0 &&
                                    calls[i].opensFolder());
  }
  EXPECT_TRUE(folderSynced) << "the folder is not synced after the rename";
}

class DurableReplaceTest : public ::testing::TestWithParam<EditPath> {};

TEST_P(DurableReplaceTest, SyncsTheNewWorldThenRenamesItOverLevelDatThenSyncsTheFolder) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const EditPath& path = GetParam();
  for (const bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "with hard links" : "on a file system without hard links");
    std::vector<Injection> noLinks;
    if (!hardLinks) {
      noLinks.push_back({"link,linkat", kEveryCall, "error=EPERM"});
    }
    expectDurableReplace(traceRun(path.loadedBytes(), path.input, noLinks));
  }
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, DurableReplaceTest, ::testing::ValuesIn(editingPaths(0)),
                         [](const auto& test) { return test.param.name; });

// A run through the dialogue that may open files in the folder.
struct OpenFilesCase {
  std::string name;
  std::optional<Bytes> world;
  std::string input;
};

std::vector<OpenFilesCase> openFilesCases() {
  std::vector<OpenFilesCase> cases;
  for (const EditPath& path : editingPaths(0)) {
    cases.push_back({path.name, path.loadedBytes(), path.input});
  }
  const Bytes world = makeSampleWorld({});
  cases.push_back({"MissingWorld", std::nullopt, "x\n"});
  cases.push_back({"RefusedName", world, "x n 3 Stoen x\n"});
  cases.push_back({"InputEndsInTheEditor", world, "x n 3 Stone\n"});
  return cases;
}

std::ostream& operator<<(std::ostream& out, const OpenFilesCase& openCase) {
  return out << openCase.name;
}

class OpenFilesTest : public ::testing::TestWithParam<OpenFilesCase> {};

TEST_P(OpenFilesTest, EveryFileOpenedInTheFolderIsClosed) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const OpenFilesCase& openCase = GetParam();
  const std::vector<TracedCall> calls = traceRun(openCase.world, openCase.input);
  std::map<int, const TracedCall*> open;  // by descriptor
  std::vector<int> locks;
  for (const TracedCall& call : calls) {
    if (isOneOf(call.name, kOpenCalls) && call.descriptor >= 0 && !call.file.empty()) {
      if (auto earlier = open.find(call.descriptor); earlier != open.end()) {
        ADD_FAILURE() << "descriptor " << call.descriptor
                      << " opened again without a close: " << earlier->second->line;
      }
      open[call.descriptor] = &call;
    } else if (call.name == "close" && call.descriptor >= 0) {
      open.erase(call.descriptor);
    } else if (call.name == "flock" && call.result == 0 && call.descriptor >= 0) {
      // The folder's lock lives as long as the run; the system drops it at the end.
      locks.push_back(call.descriptor);
    }
  }
  for (const auto& [descriptor, opening] : open) {
    EXPECT_TRUE(std::find(locks.begin(), locks.end(), descriptor) != locks.end() &&
                opening->opensFolder())
        << "never closed: " << opening->line;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, OpenFilesTest, ::testing::ValuesIn(openFilesCases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
