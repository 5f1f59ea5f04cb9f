// Runs each edit on a disk that fills up while the tool writes, inside each of the files it
// writes in turn, and with a limit on the size of the files it may write. A run must either
// finish the edit or say plainly what it could not write and leave level.dat as it was, with
// no working files but level.dat.copy.

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EditPaths.h"
#include "PlantedFaults.h"
#include "ScratchFolder.h"
#include "TmpfsMount.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

// Every file the tool writes takes several of its 64 KiB write buffers.
constexpr std::uint64_t kFillerBytes = 300 * 1024;
const std::string kBallast = "ballast";

std::uint64_t pageSize() {
  return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::uint64_t pagesFor(std::uint64_t bytes) {
  return (bytes + pageSize() - 1) / pageSize();
}

std::optional<std::uint64_t> freePages(const std::filesystem::path& folder) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0 || disk.f_frsize != pageSize()) {
    return std::nullopt;
  }
  return disk.f_bavail;
}

// How a run must end that may meet a full disk or the file size limit in failedFile, or that
// has room enough when there is none. A start copy that can't be written stops the run at
// loading, before the summary: a user must not answer a whole dialogue for an edit that can
// only fail.
ExpectedEnd endFor(const std::optional<std::string>& failedFile, const std::string& reason) {
  if (!failedFile) {
    return ExpectedEnd::finished();
  }
  const std::string said = transcript::couldNot("write", *failedFile, reason);
  if (*failedFile == "level.dat.copy") {
    return ExpectedEnd::stopped({said}, false);
  }
  return ExpectedEnd::failure({said});
}

struct FullDiskCase {
  std::string name;
  std::string pathName;
  std::uint64_t freePages;                // room left on the disk when the tool starts
  std::optional<std::string> failedFile;  // the file the disk fills up in; none: there is room
};

std::ostream& operator<<(std::ostream& out, const FullDiskCase& diskCase) {
  return out << diskCase.name << " (" << diskCase.freePages << " pages free)";
}

std::vector<FullDiskCase> fullDiskCases() {
  std::vector<FullDiskCase> cases;
  for (const EditPath& path : editingPaths(kFillerBytes)) {
    // Every file the edit writes is as big as the world, and all of them are there at once
    // until level.dat is replaced.
    const std::uint64_t filePages = pagesFor(*sampleWorldSize(path.world));
    const std::uint64_t files = path.writes.size();
    for (std::uint64_t file = 0; file < files; ++file) {
      for (std::uint64_t into :
           {std::uint64_t{0}, std::uint64_t{1}, filePages / 2, filePages - 1}) {
        cases.push_back({path.name + "_FullIn_" + identifier(path.writes[file]) + "_After" +
                             std::to_string(into) + "Pages",
                         path.name, file * filePages + into, path.writes[file]});
      }
    }
    // Where there was room for a third copy, the staged world, there is room to spare now: it
    // is the last working file under a hard link.
    for (std::uint64_t into : {std::uint64_t{0}, std::uint64_t{1}, filePages / 2, filePages - 1}) {
      cases.push_back({path.name + "_StagedWorldTakesNoRoom_After" + std::to_string(into) + "Pages",
                       path.name,
                       files * filePages + into,
                       {}});
    }
    cases.push_back({path.name + "_ExactlyEnoughRoom", path.name, files * filePages, {}});
    cases.push_back({path.name + "_RoomToSpare", path.name, files * filePages + 16, {}});
  }
  return cases;
}

void runOnAFullDisk(const FullDiskCase& diskCase, const RunOptions& options) {
  const EditPath path = pathNamed(diskCase.pathName, kFillerBytes);
  const Bytes loaded = path.loadedBytes();
  const Bytes edited = path.editedBytes();
  const std::uint64_t worldPages = pagesFor(loaded.size());

  ScratchFolder folder;
  // A few pages more than the world and the room asked for; the ballast takes them.
  TmpfsMount disk(folder.path(), (worldPages + diskCase.freePages + 8) * pageSize());
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error()
                 << "); these tests need root or CAP_SYS_ADMIN";
  }
  folder.write("level.dat", loaded);
  std::optional<std::uint64_t> free = freePages(folder.path());
  ASSERT_TRUE(free && *free >= diskCase.freePages) << "the tmpfs is smaller than asked for";
  folder.write(kBallast, Bytes((*free - diskCase.freePages) * pageSize(), 0));
  ASSERT_EQ(freePages(folder.path()), diskCase.freePages) << "the ballast did not fill the disk";

  ToolRun run = runTool(folder.path(), path.input, options);
  expectFinishedOrPlainFailure(run, filesIn(folder.path()), loaded, edited,
                               endFor(diskCase.failedFile, "No space left on device"), {kBallast});
}

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, FinishesOrFailsPlainly) {
  runOnAFullDisk(GetParam(), {});
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, FullDiskTest, ::testing::ValuesIn(fullDiskCases()),
                         [](const auto& test) { return test.param.name; });

// The same where the kernel does not copy the start copy: the tool's own copy loop must meet
// the full disk just as soon. Linux only: the faults are planted by a library preloaded into
// the tool.
class FullDiskWithoutKernelCopyTest
    : public ::testing::TestWithParam<std::tuple<FullDiskCase, std::string>> {};

TEST_P(FullDiskWithoutKernelCopyTest, FinishesOrFailsPlainly) {
  const auto& [diskCase, fault] = GetParam();
  runOnAFullDisk(diskCase, planted::withFaults({}, {fault}));
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, FullDiskWithoutKernelCopyTest,
                         ::testing::Combine(::testing::ValuesIn(fullDiskCases()),
                                            ::testing::Values(planted::kNoKernelCopy,
                                                              planted::kHalfAKernelCopy)),
                         [](const auto& test) {
                           return std::get<0>(test.param).name +
                                  (std::get<1>(test.param) == planted::kNoKernelCopy
                                       ? "_NoKernelCopy"
                                       : "_HalfAKernelCopy");
                         });

// A world that ends right after a tag's name: the tool still writes the whole value after it,
// so the file it writes is longer than the world.
struct WorldCut {
  std::string after;  // where the search for the tag starts; empty: the start of the file
  std::string tag;
};

Bytes cutAfterTag(const Bytes& world, const WorldCut& cut) {
  auto from = world.begin();
  if (!cut.after.empty()) {
    from = std::search(world.begin(), world.end(), cut.after.begin(), cut.after.end());
  }
  auto at = std::search(from, world.end(), cut.tag.begin(), cut.tag.end());
  if (at == world.end()) {
    throw std::logic_error("the world has no " + cut.tag + " to cut after");
  }
  return Bytes(world.begin(), at + static_cast<std::ptrdiff_t>(cut.tag.size()));
}

struct LimitCase {
  std::string name;
  std::string pathName;
  std::optional<WorldCut> cut;
  // The largest file the tool may write: the world's size plus this, or exactly this when
  // absolute.
  std::int64_t limit;
  bool absolute;
  std::optional<std::string> failedFile;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& limitCase) {
  return out << limitCase.name;
}

const std::vector<LimitCase> kLimitCases = {
    {"HealthNothingMayBeWritten", "Health", {}, 0, true, "level.dat.copy"},
    {"HealthOneBuffer", "Health", {}, 65536, true, "level.dat.copy"},
    {"HealthOneByteShort", "Health", {}, -1, false, "level.dat.copy"},
    {"HealthJustRoom", "Health", {}, 0, false, {}},
    {"GameModeOneBufferAndAByte", "GameMode", {}, 65537, true, "level.dat.copy"},
    {"GameModeJustRoom", "GameMode", {}, 0, false, {}},
    {"InventoryHalfTheWorld", "InventoryTwoCycles", {}, 150000, true, "level.dat.copy"},
    {"InventoryJustRoom", "InventoryTwoCycles", {}, 0, false, {}},
    {"HealthEditOutgrowsTheLimit", "Health", WorldCut{"", "Health"}, 0, false, "levelhealth.dat"},
    {"GameModeEditOutgrowsTheLimit", "GameMode", WorldCut{"", "GameType"}, 0, false,
     "level.dat.gametypechanger"},
    // The count pass only writes over whole values, so the block pass is the first an
    // inventory world can make outgrow it.
    {"BlockPassOutgrowsTheLimit", "InventoryTwoCycles", WorldCut{std::string("Slot\x0e", 5), "id"},
     0, false, "level.dat.USETHISONEMAN"},
};

class FileSizeLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimitTest, FinishesOrFailsPlainly) {
  const LimitCase& limitCase = GetParam();
  const EditPath path = pathNamed(limitCase.pathName, kFillerBytes);
  Bytes loaded = path.loadedBytes();
  Bytes edited = path.editedBytes();
  if (limitCase.cut) {
    loaded = cutAfterTag(loaded, *limitCase.cut);
    edited = loaded;  // such a world is never edited: the limit stops it
  }
  RunOptions options;
  options.fileSizeLimit = static_cast<std::uint64_t>(
      limitCase.absolute ? limitCase.limit
                         : static_cast<std::int64_t>(loaded.size()) + limitCase.limit);

  ScratchFolder folder;
  folder.write("level.dat", loaded);
  ToolRun run = runTool(folder.path(), path.input, options);
  expectFinishedOrPlainFailure(run, filesIn(folder.path()), loaded, edited,
                               endFor(limitCase.failedFile, fileSizeLimitReason()));
}

INSTANTIATE_TEST_SUITE_P(EditingPaths, FileSizeLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& test) { return test.param.name; });

}  // namespace
