// Makes one system call of an edit fail, for every call the edit makes on the files of its
// folder: each open, read, write, close and fsync, each setting of a new file's mode and owner,
// each hard link it makes, and the rename that replaces level.dat.
// Failures a full disk cannot produce are among them: a close that reports ENOSPC (as network
// file systems do), an fsync that reports EIO, a rename that is refused. What the run must
// amount to depends on the call, from an undisturbed run's trace: a failed call on level.dat,
// on the start copy, on a working file or on the staged replacement is a plain failure that
// names the file and what could not be done with it, and leaves level.dat as it was loaded
// and no working file behind. A failed open or read of level.dat for the header's check or the
// summary stops the run before any edit, its start copy kept: a summary that can't be read would
// show a world that is not there. Only calls that do not touch the new world's bytes may be
// survived: reading level.dat for the slot listing, and syncing the folder after the rename. A link
// that fails with EIO is a failure like any other: only a file system that has no hard links
// (EPERM, EXDEV, ...) makes the tool copy instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "EditPaths.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "ToolRun.h"
#include "Transcript.h"
#include "WorldEdits.h"

namespace {

using transcript::couldNot;

// How many of the calls of a kind are made to fail, spread from the first to the last: all of
// them, except that a sanitized tool, several times slower under strace, gets a spread.
constexpr std::size_t kCallsToFail = kSanitized ? 8 : SIZE_MAX;
// A world whose files each take several of the tool's 64 KiB write buffers.
constexpr std::uint64_t kBigFillerBytes = 300 * 1024;

struct FailureKind {
  std::string label;
  std::vector<std::string> syscalls;
  std::string error;
  std::string reason;  // the system's text for the error
};

const FailureKind kOpen = {"Open", kOpenCalls, "EACCES", "Permission denied"};
const FailureKind kRead = {"Read", {"read"}, "EIO", "Input/output error"};
const FailureKind kWrite = {"Write", kWriteCalls, "ENOSPC", "No space left on device"};
const FailureKind kClose = {"Close", {"close"}, "ENOSPC", "No space left on device"};
const FailureKind kFsync = {"Fsync", kSyncCalls, "EIO", "Input/output error"};
const FailureKind kRename = {"Rename", kRenameCalls, "EACCES", "Permission denied"};
const FailureKind kLink = {"Link", kLinkCalls, "EIO", "Input/output error"};
const FailureKind kMode = {"Mode", {"fchmod"}, "EIO", "Input/output error"};
const FailureKind kOwner = {"Owner", {"fchown"}, "EIO", "Input/output error"};

struct FailureCase {
  std::string name;
  std::string pathName;
  FailureKind kind;
  std::uint64_t fillerBytes;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& failureCase) {
  return out << failureCase.name;
}

std::vector<FailureCase> failureCases() {
  std::vector<FailureCase> cases;
  for (const EditPath& path : editingPaths(0)) {
    // A small world: each file is one write buffer, so every call can be tried quickly.
    for (const FailureKind& kind :
         {kOpen, kRead, kWrite, kClose, kFsync, kRename, kLink, kMode, kOwner}) {
      cases.push_back({path.name + "_" + kind.label, path.name, kind, 0});
    }
    // The writes of whole buffers, which a small world never makes.
    cases.push_back({path.name + "_WriteInABigWorld", path.name, kWrite, kBigFillerBytes});
  }
  return cases;
}

// What each descriptor of the folder's files was opened for, from an undisturbed run.
enum class Use {
  lock,       // the folder itself, opened first of all to lock it
  folder,     // the folder itself: syncing it after the rename
  output,     // written: the start copy, a working file or the staged replacement
  passInput,  // read by a pass into an output
  summary,    // read for the header's check or the summary, the first reads that are no pass
  listing,    // read for the slot listing
};

struct Opening {
  Use use;
  std::string output;  // a pass input's output
};

// Keyed by the number of the open among the trace's calls.
std::map<std::size_t, Opening> openingsIn(const std::vector<TracedCall>& calls) {
  std::map<std::size_t, Opening> openings;
  std::map<int, std::size_t> openReaders;  // descriptor: index of its open
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& call = calls[i];
    if (call.file.empty() || call.descriptor < 0) {
      continue;
    }
    if (isOneOf(call.name, kOpenCalls)) {
      if (call.opensFolder()) {
        openings[i] = {openings.empty() ? Use::lock : Use::folder, {}};
      } else if (call.opensForWriting()) {
        openings[i] = {Use::output, {}};
        for (const auto& [descriptor, reader] : openReaders) {
          openings[reader] = {Use::passInput, call.file};
        }
      } else {
        // After the start copy's own read come the reads of the header and of the summary.
        const auto summaryReads =
            std::count_if(openings.begin(), openings.end(),
                          [](const auto& opening) { return opening.second.use == Use::summary; });
        const bool summaryRead = !openings.empty() && summaryReads < 2;
        openings[i] = {summaryRead ? Use::summary : Use::listing, {}};
        openReaders[call.descriptor] = i;
      }
    } else if (call.name == "close") {
      openReaders.erase(call.descriptor);
    }
  }
  return openings;
}

// The open of the descriptor a call works on, among calls[0, at].
std::size_t openOf(const std::vector<TracedCall>& calls, std::size_t at) {
  for (std::size_t i = at + 1; i-- > 0;) {
    if (isOneOf(calls[i].name, kOpenCalls) && calls[i].descriptor == calls[at].descriptor &&
        !calls[i].file.empty()) {
      return i;
    }
  }
  return at;
}

// The names the staged replacement may go by: itself, and the working file it is a link of.
std::vector<std::string> namesOf(const std::vector<TracedCall>& calls, const std::string& file) {
  std::vector<std::string> names = {file};
  for (const TracedCall& call : calls) {
    if (isOneOf(call.name, kLinkCalls) && call.result == 0) {
      if (call.file == file) {
        names.push_back(call.target);
      } else if (call.target == file) {
        names.push_back(call.file);
      }
    }
  }
  return names;
}

// How the run must end when calls[at] fails with the kind's error.
ExpectedEnd expectedEnd(const std::vector<TracedCall>& calls, std::size_t at,
                        const FailureKind& kind) {
  const TracedCall& call = calls[at];
  if (isOneOf(call.name, kRenameCalls)) {
    return ExpectedEnd::failure({couldNot("replace", call.target, kind.reason)});
  }
  if (isOneOf(call.name, kLinkCalls)) {
    // The hard link could not be made: a working file, or the staged world.
    return ExpectedEnd::failure({couldNot("create", call.target, kind.reason)});
  }
  const Opening opening = openingsIn(calls).at(openOf(calls, at));
  const bool isOpen = isOneOf(call.name, kOpenCalls);
  const bool atLoad = call.file == "level.dat.copy" || opening.output == "level.dat.copy";
  switch (opening.use) {
    case Use::lock:
      // Without its lock the run could undo another's edit: it stops before it writes anything.
      return ExpectedEnd::stopped({couldNot("lock", "this folder", kind.reason)}, false);
    case Use::folder:
      // The folder is synced once level.dat already is the new world: a failure there cannot
      // be undone and only weakens the edit against a power cut, so the edit stands.
    case Use::listing:
      // Reading for the listing changes no file; the listing says what failed, and the edit
      // goes on.
      return ExpectedEnd::finished();
    case Use::summary:
      // A summary that can't be read would show a world that is not there: the run stops.
      return ExpectedEnd::stopped({couldNot(isOpen ? "open" : "read", call.file, kind.reason)},
                                  true);
    case Use::passInput: {
      if (isOpen && call.file == "level.dat" && atLoad) {
        // A world that is there but can't be opened is no missing world: the reason is told,
        // and nothing is made.
        return ExpectedEnd::stopped({couldNot("open", call.file, kind.reason)}, false);
      }
      ExpectedEnd end =
          ExpectedEnd::failure({couldNot(isOpen ? "open" : "read", call.file, kind.reason)});
      end.mayStopAtLoad = atLoad;
      return end;
    }
    case Use::output: {
      // Without the world's mode and owner a new file is not the file asked for: it is not made.
      // A failed sync is told as one: the bytes were written, the disk did not take them.
      const bool making = isOpen || call.name == "fchmod" || call.name == "fchown";
      const std::string verb = making                           ? "create"
                               : isOneOf(call.name, kSyncCalls) ? "sync"
                                                                : "write";
      std::vector<std::string> said;
      for (const std::string& name :
           making ? std::vector<std::string>{call.file} : namesOf(calls, call.file)) {
        said.push_back(couldNot(verb, name, kind.reason));
      }
      ExpectedEnd end = ExpectedEnd::failure(said);
      end.mayStopAtLoad = atLoad;
      return end;
    }
  }
  return ExpectedEnd::finished();
}

class FailedCallTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedCallTest, EndsAsTheFailedCallDemands) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const FailureCase& failureCase = GetParam();
  const EditPath path = pathNamed(failureCase.pathName, failureCase.fillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();

  std::vector<std::string> traced = {"read", "close", "fchmod", "fchown"};
  for (const auto* names : {&kOpenCalls, &kWriteCalls, &kSyncCalls, &kRenameCalls, &kLinkCalls}) {
    traced.insert(traced.end(), names->begin(), names->end());
  }
  std::vector<TracedCall> calls;
  std::string finishedOutput;
  {
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    calls = traceCalls(folder.path(), path.input, traced, &finishedOutput);
  }
  std::vector<std::size_t> toFail;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].file.empty() && isOneOf(calls[i].name, failureCase.kind.syscalls)) {
      toFail.push_back(i);
    }
  }
  std::size_t tried = 0;
  std::size_t finished = 0;
  for (std::size_t at : spreadOver(toFail, kCallsToFail)) {
    const TracedCall& call = calls[at];
    SCOPED_TRACE("failing " + call.name + " call " + std::to_string(call.number) + " with " +
                 failureCase.kind.error + ": " + call.line);
    const ExpectedEnd expected = expectedEnd(calls, at, failureCase.kind);
    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper =
        straceInjecting(call.name, call.number, "error=" + failureCase.kind.error, false);
    ToolRun run = runTool(folder.path(), path.input, options);
    ++tried;
    finished += expected.kind == ExpectedEnd::Kind::finished ? 1 : 0;
    expectFinishedOrPlainFailure(run, filesIn(folder.path()), loaded, edited, expected, {},
                                 finishedOutput);
  }
  ASSERT_GT(tried, 0u) << "the edit makes no such call on the files of its folder";
  std::cout << "[ failed   ] " << failureCase.name << ": " << tried
            << " calls failed one at a time; the edit had to finish " << finished << " times\n";
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, FailedCallTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace

namespace {

using transcript::kContinue;

const std::vector<std::string> kReadOpenClose = {"read", "close", "open", "openat"};
const std::string kEio = "Input/output error";

// The calls named syscall on the descriptor of the opening-th opening of name for reading
// (counted from 1), up to its close.
std::vector<TracedCall> callsOnOpening(const std::vector<TracedCall>& calls,
                                       const std::string& name, std::size_t opening,
                                       const std::string& syscall) {
  std::vector<TracedCall> found;
  std::size_t openings = 0;
  int descriptor = -1;
  for (const TracedCall& call : calls) {
    if (isOneOf(call.name, kOpenCalls) && call.file == name && !call.opensForWriting() &&
        call.descriptor >= 0 && ++openings == opening) {
      descriptor = call.descriptor;
    } else if (descriptor >= 0 && call.descriptor == descriptor) {
      if (call.name == syscall) {
        found.push_back(call);
      }
      if (call.name == "close") {
        break;
      }
    }
  }
  return found;
}

// The world with padding bytes (no tag's letters among them) put in before the first
// occurrence of marker.
Bytes paddedBefore(const Bytes& world, const std::string& marker, std::size_t padding) {
  auto at = std::search(world.begin(), world.end(), marker.begin(), marker.end());
  if (at == world.end()) {
    throw std::logic_error("the world has no " + marker);
  }
  // Before the marker's whole tag, its type byte and name length included, so that it stays a
  // tag; the header's length then counts the padding too.
  at -= 3;
  Bytes padded(world.begin(), at);
  padded.insert(padded.end(), padding, '.');
  padded.insert(padded.end(), at, world.end());
  const std::uint64_t length = padded.size() - 8;
  for (std::size_t i = 0; i < 4; ++i) {
    padded[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  return padded;
}

// Padding that puts the low byte of the "id" after marker at the last place of the first
// stream buffer, so that the read of its high byte is the one that fails.
std::size_t paddingToSplitTheId(const Bytes& world, const std::string& marker) {
  auto at = std::search(world.begin(), world.end(), marker.begin(), marker.end());
  const std::string id = "id";
  auto idTag = std::search(at, world.end(), id.begin(), id.end());
  const auto lowByte = static_cast<std::size_t>(idTag - world.begin()) + id.size();
  return 65536 - 1 - lowByte;
}

struct MidFileReadCase {
  std::string name;
  Bytes world;
  std::string input;
  // Of level.dat for reading: 1 the start copy's, 2 the header's, 3 the summary's, 4 the slot
  // listing's.
  std::size_t opening;
  std::string output;
  std::map<std::string, Bytes> files;
};

std::ostream& operator<<(std::ostream& out, const MidFileReadCase& readCase) {
  return out << readCase.name;
}

// Slot number 2 (slot byte 11) becomes Stone, 10 of it; its count goes after slot byte 10.
Bytes slotTwoEdited() {
  return makeSampleWorld(withEntry({}, 11, 1, 10));
}

std::vector<MidFileReadCase> midFileReadCases() {
  using namespace transcript;
  const Bytes sample = makeSampleWorld({});
  const std::string failed = couldNot("read", "level.dat", kEio);
  const std::string editSlotTwo = "x n 2 Stone 10 yes x";
  const std::string afterListing =
      failed + kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion + kInventoryDone;
  std::vector<MidFileReadCase> cases;
  // Everything after the game mode stands in the second buffer: the summary would show it as
  // not found.
  const Bytes summaryWorld = paddedBefore(sample, "LevelName", 100000);
  cases.push_back({"SummaryAfterItsFirstBuffer",
                   summaryWorld,
                   "x y Health 30 x",
                   3,
                   kStartScreen + kLoading + failed + kStartCopyFailed,
                   {{"level.dat", summaryWorld}, {"level.dat.copy", summaryWorld}}});
  // Slot bytes 9 to 13 are in the first buffer, the rest after it: the listing ends where the
  // read failed, and the edit goes on.
  const std::string fourteen = std::string("Slot\x0e", 5);
  const Bytes listingWorld = paddedBefore(sample, fourteen, 100000);
  cases.push_back(
      {"ListingAfterItsFirstBuffer",
       listingWorld,
       editSlotTwo,
       4,
       upToMenuOfSize(listingWorld.size()) +
           "Slot 0 has Stone\nSlot 1 has Dirt\nSlot 2 has Grass\nSlot 3 has WoodenPlank\n"
           "Slot 4 has Sand\n" +
           afterListing,
       {{"level.dat", paddedBefore(slotTwoEdited(), fourteen, 100000)},
        {"level.dat.copy", listingWorld}}});
  // The first buffer ends inside slot byte 12's id: no name is made up from half an id.
  const std::string twelve = std::string("Slot\x0c", 5);
  const std::size_t split = paddingToSplitTheId(sample, twelve);
  const Bytes splitWorld = paddedBefore(sample, twelve, split);
  cases.push_back({"ListingInsideAnId",
                   splitWorld,
                   editSlotTwo,
                   4,
                   upToMenuOfSize(splitWorld.size()) +
                       "Slot 0 has Stone\nSlot 1 has Dirt\nSlot 2 has Grass\n" + afterListing,
                   {{"level.dat", paddedBefore(slotTwoEdited(), twelve, split)},
                    {"level.dat.copy", splitWorld}}});
  return cases;
}

class MidFileReadTest : public ::testing::TestWithParam<MidFileReadCase> {};

// A read that fails part way through the summary's or the slot listing's pass over level.dat
// ends that pass with the reason; nothing after the failed part is shown as if read.
TEST_P(MidFileReadTest, StopsWhereTheReadFailedAndSaysWhy) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const MidFileReadCase& readCase = GetParam();
  std::vector<TracedCall> calls;
  {
    ScratchFolder folder;
    folder.write("level.dat", readCase.world);
    calls = traceCalls(folder.path(), readCase.input, kReadOpenClose);
  }
  const std::vector<TracedCall> reads =
      callsOnOpening(calls, "level.dat", readCase.opening, "read");
  ASSERT_GE(reads.size(), 2u) << "that pass reads level.dat in one go";
  ScratchFolder folder;
  folder.write("level.dat", readCase.world);
  RunOptions options;
  options.wrapper = straceInjecting("read", reads[1].number, "error=EIO", false);
  ToolRun run = runTool(folder.path(), readCase.input, options);
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, expectedStatusOf(readCase.output));
  EXPECT_EQ(run.output, readCase.output);
  EXPECT_EQ(filesIn(folder.path()), readCase.files);
}

INSTANTIATE_TEST_SUITE_P(Passes, MidFileReadTest, ::testing::ValuesIn(midFileReadCases()),
                         [](const auto& test) { return test.param.name; });

// When a pass's read of level.dat fails and then the close of the file it writes fails too,
// the first failure is the one told: the world could not be read, whatever came after.
TEST(BothEndsOfAPassTest, TheFailedReadOfLevelDatIsTheOneTold) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const char* pathName : {"Health", "GameMode", "InventoryTwoCycles"}) {
    SCOPED_TRACE(pathName);
    const EditPath path = pathNamed(pathName, kBigFillerBytes);
    const Bytes loaded = path.loadedBytes();
    std::vector<TracedCall> calls;
    std::string finishedOutput;
    {
      ScratchFolder folder;
      folder.write("level.dat", loaded);
      calls = traceCalls(folder.path(), path.input, kReadOpenClose, &finishedOutput);
    }
    // The first pass is the one whose output is the first working file after the start copy;
    // it reads the world through the opening of level.dat made just before it.
    const std::string output = path.writes.at(1);
    std::size_t worldOpenings = 0;
    std::size_t passOpening = 0;
    for (const TracedCall& call : calls) {
      if (!isOneOf(call.name, kOpenCalls)) {
        continue;
      }
      if (call.file == "level.dat" && !call.opensForWriting()) {
        ++worldOpenings;
      } else if (call.file == output && passOpening == 0) {
        passOpening = worldOpenings;
      }
    }
    const std::vector<TracedCall> reads = callsOnOpening(calls, "level.dat", passOpening, "read");
    ASSERT_GE(reads.size(), 2u);
    std::size_t outputClose = 0;
    for (const TracedCall& call : calls) {
      if (call.name == "close" && call.file == output && outputClose == 0) {
        outputClose = call.number;
      }
    }
    ASSERT_GT(outputClose, 0u) << output << " is never closed";

    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper = straceInjecting(
        {{"read", reads[1].number, "error=EIO"}, {"close", outputClose, "error=ENOSPC"}}, false);
    ToolRun run = runTool(folder.path(), path.input, options);
    expectFinishedOrPlainFailure(run, filesIn(folder.path()), loaded, path.editedBytes(),
                                 ExpectedEnd::failure({couldNot("read", "level.dat", kEio)}), {},
                                 finishedOutput);
  }
}

// A write to a working file fails, and so does its close after it: the write's reason is the one
// told, not the close's.
TEST(BothEndsOfAPassTest, TheFirstFailureOfAFileIsTheOneTold) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const EditPath& path : editingPaths(0)) {
    SCOPED_TRACE(path.name);
    const Bytes loaded = path.loadedBytes();
    const std::string output = path.writes.at(1);
    std::vector<std::string> traced = {"close", "write"};
    std::vector<TracedCall> calls;
    std::string finishedOutput;
    {
      ScratchFolder folder;
      folder.write("level.dat", loaded);
      calls = traceCalls(folder.path(), path.input, traced, &finishedOutput);
    }
    const TracedCall* write = nullptr;
    const TracedCall* close = nullptr;
    for (const TracedCall& call : calls) {
      if (call.file == output && call.name == "write" && write == nullptr) {
        write = &call;
      } else if (call.file == output && call.name == "close" && write != nullptr &&
                 close == nullptr) {
        close = &call;
      }
    }
    ASSERT_TRUE(write != nullptr && close != nullptr) << output << " is not written and closed";

    ScratchFolder folder;
    folder.write("level.dat", loaded);
    RunOptions options;
    options.wrapper = straceInjecting(
        {{"write", write->number, "error=ENOSPC"}, {"close", close->number, "error=EIO"}}, false);
    ToolRun run = runTool(folder.path(), path.input, options);
    expectFinishedOrPlainFailure(
        run, filesIn(folder.path()), loaded, path.editedBytes(),
        ExpectedEnd::failure({couldNot("write", output, "No space left on device")}), {},
        finishedOutput);
  }
}

}  // namespace
