// What the files are, not only what they hold: names planted as symbolic links under each
// working file's name, a world's permission bits and owner (as root, and as an ordinary user on
// a world someone else owns), a level.dat that is a symbolic link into another folder (writable
// or not: where it is replaced, which folder is synced, what stands at every pause), a file
// left where a hard link goes, and a file system where a file can't have a hard link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EditPaths.h"
#include "HeldRun.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "SyscallTrace.h"
#include "TmpfsMount.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

using Files = std::map<std::string, Bytes>;

struct Edit {
  std::string pathName;
  std::vector<std::string> workingFiles;  // every name it makes, level.dat.copy included
};

const std::vector<Edit> kEdits = {
    {"Health", {"level.dat.copy", "levelhealth.dat", "level.dat.replacing"}},
    {"GameMode", {"level.dat.copy", "level.dat.gametypechanger", "level.dat.replacing"}},
    {"InventoryTwoCycles",
     {"level.dat.copy", "level.dat.countfinder", "level.dat.USETHISONEMAN", "level.dat.backup",
      "level.dat.replacing"}},
    {"InventoryBlocksOnly",
     {"level.dat.copy", "level.dat.countfinder", "level.dat.USETHISONEMAN", "level.dat.backup",
      "level.dat.replacing"}},
};

struct stat statusOf(const std::filesystem::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file << ": " << std::strerror(errno);
  return status;
}

// A planted link, even one into another folder, is removed and replaced by a working file of
// the tool's own; the file it pointed to is never written.
TEST(FileKindTest, APlantedLinkUnderAWorkingFileNameIsNeverWrittenThrough) {
  for (const Edit& edit : kEdits) {
    const EditPath path = pathNamed(edit.pathName, 0);
    for (const std::string& name : edit.workingFiles) {
      SCOPED_TRACE(edit.pathName + " with " + name + " planted as a link");
      ScratchFolder folder;
      ScratchFolder elsewhere;
      const Bytes victim = toBytes("another file of the user's");
      elsewhere.write("victim", victim);
      folder.write("level.dat", path.loadedBytes());
      ASSERT_EQ(::symlink((elsewhere.path() / "victim").c_str(), (folder.path() / name).c_str()),
                0);
      ToolRun run = runTool(folder.path(), path.input);
      EXPECT_TRUE(contains(run.output, transcript::kDone)) << run.output;
      EXPECT_EQ(filesIn(elsewhere.path()), (Files{{"victim", victim}}));
      expectFolder(filesIn(folder.path()), path.editedBytes(), path.loadedBytes(),
                   path.loadedBytes(), path.editedBytes());
      EXPECT_TRUE(S_ISREG(statusOf(folder.path() / "level.dat.copy").st_mode));
    }
  }
}

// The set-id and sticky bits included: root editing a world keeps every bit of its mode.
TEST(FileKindTest, AnEditKeepsTheWorldsPermissionBitsAndOwner) {
  const bool root = ::geteuid() == 0;
  for (const Edit& edit : kEdits) {
    for (mode_t permissions : {0600u, 0640u, 0664u, 06755u, 02750u, 01640u}) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", permissions);
      SCOPED_TRACE(edit.pathName + " on a world with mode " + octal);
      const EditPath path = pathNamed(edit.pathName, 0);
      ScratchFolder folder;
      folder.write("level.dat", path.loadedBytes());
      const std::filesystem::path world = folder.path() / "level.dat";
      // Root editing a player's world leaves it the player's. The owner first: giving a file
      // away clears its set-id bits.
      const uid_t owner = root ? 4321 : ::geteuid();
      const gid_t group = root ? 8765 : ::getegid();
      ASSERT_EQ(::chown(world.c_str(), owner, group), 0);
      ASSERT_EQ(::chmod(world.c_str(), permissions), 0);
      ASSERT_EQ(statusOf(world).st_mode & 07777, permissions);

      ToolRun run = runTool(folder.path(), path.input);
      EXPECT_TRUE(contains(run.output, transcript::kDone)) << run.output;
      EXPECT_EQ(readFile(world), path.editedBytes());
      for (const char* name : {"level.dat", "level.dat.copy"}) {
        struct stat status = statusOf(folder.path() / name);
        EXPECT_EQ(status.st_mode & 07777, permissions) << name;
        EXPECT_EQ(status.st_uid, owner) << name;
        EXPECT_EQ(status.st_gid, group) << name;
      }
    }
  }
}

// Runs the tool as an ordinary user, nobody. The build may stand in a folder only root may
// enter (a clone in a mktemp folder, say): the user runs a copy of the tool from a folder
// everyone may.
class AsAnOrdinaryUser {
 public:
  static constexpr RunOptions::User kUser{65534, 65534};  // nobody

  AsAnOrdinaryUser() : tool_(tools_.path() / toolPath().filename()) {
    std::filesystem::permissions(tools_.path(), std::filesystem::perms(0755));
    std::filesystem::copy_file(toolPath(), tool_);
    std::filesystem::permissions(tool_, std::filesystem::perms(0755));
  }

  // A folder of the user's own.
  static void giveAway(const ScratchFolder& folder) {
    ASSERT_EQ(::chown(folder.path().c_str(), kUser.uid, kUser.gid), 0);
  }

  ToolRun run(const ScratchFolder& folder, const std::string& input) const {
    RunOptions options;
    options.user = kUser;
    options.environment = {{"ZORV_TEST_TOOL", tool_.string()}};
    return runTool(folder.path(), input, options);
  }

 private:
  ScratchFolder tools_;
  std::filesystem::path tool_;
};

// A user who is not root, in a folder of their own, edits a world another user copied in for
// them (with sudo, say) and let them write. The edit works: the new level.dat is the user's own,
// as a copy they made would be, with the world's permission bits; that the tool may not give
// it the world's owner stops nothing.
TEST(FileKindTest, AnOrdinaryUserEditsAWorldSomeoneElseOwns) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "this test runs the tool as another user, which takes root";
  }
  const RunOptions::User user = AsAnOrdinaryUser::kUser;
  const AsAnOrdinaryUser asUser;
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.pathName);
    const EditPath path = pathNamed(edit.pathName, 0);
    ScratchFolder folder;
    AsAnOrdinaryUser::giveAway(folder);
    folder.write("level.dat", path.loadedBytes());
    const std::filesystem::path world = folder.path() / "level.dat";
    ASSERT_EQ(::chown(world.c_str(), 0, user.gid), 0);
    ASSERT_EQ(::chmod(world.c_str(), 0664), 0);

    ToolRun run = asUser.run(folder, path.input);
    EXPECT_TRUE(contains(run.output, transcript::kDone)) << run.output;
    EXPECT_FALSE(contains(run.output, "Operation not permitted")) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    expectFolder(filesIn(folder.path()), path.editedBytes(), path.loadedBytes(), path.loadedBytes(),
                 path.editedBytes());
    for (const char* name : {"level.dat", "level.dat.copy"}) {
      struct stat status = statusOf(folder.path() / name);
      EXPECT_EQ(status.st_mode & 07777, 0664u) << name;
      EXPECT_EQ(status.st_uid, user.uid) << name;
      EXPECT_EQ(status.st_gid, user.gid) << name;
    }
  }
}

// A file the user may not open (mode 000): level.dat gets its own reason, not the text of a
// missing world, and no file is made; an earlier level.dat.copy the tool cannot read to compare
// is never replaced, as it may be the only record of an earlier world. Either stops the run
// before it makes anything.
TEST(FileKindTest, AFileTheUserMayNotOpenStopsTheRunWithItsReason) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "this test runs the tool as another user, which takes root";
  }
  const AsAnOrdinaryUser asUser;
  const Bytes world = makeSampleWorld({});
  const Bytes earlier = makeSampleWorld({.health = 7});
  for (const std::string locked : {"level.dat", "level.dat.copy"}) {
    SCOPED_TRACE(locked + " of mode 000");
    ScratchFolder folder;
    AsAnOrdinaryUser::giveAway(folder);
    folder.write("level.dat", world);
    Files files = {{"level.dat", world}};
    if (locked == "level.dat.copy") {
      folder.write("level.dat.copy", earlier);
      files["level.dat.copy"] = earlier;
    }
    ASSERT_EQ(::chown((folder.path() / locked).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((folder.path() / locked).c_str(), 0), 0);

    ToolRun run = asUser.run(folder, "x y Health 30 x");
    EXPECT_EQ(run.output, transcript::kStartScreen + transcript::kLoading +
                              transcript::couldNot("open", locked, "Permission denied") +
                              transcript::kStartCopyFailed);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(filesIn(folder.path()), files);
    EXPECT_EQ(statusOf(folder.path() / locked).st_mode & 07777, 0u);
  }
}

// level.dat may be a link to the world where the user keeps it. The edit goes to that file,
// staged and renamed in its own folder; the link stays a link, and the start copy is a plain
// file with the world's bytes. Where the world's folder can't be written, the edit fails
// plainly and changes nothing.
TEST(FileKindTest, ALinkedWorldIsReplacedInItsOwnFolderOrFailsPlainly) {
  for (const bool readOnly : {false, true}) {
    for (const Edit& edit : kEdits) {
      SCOPED_TRACE(edit.pathName + (readOnly ? " in a folder that can't be written" : ""));
      const EditPath path = pathNamed(edit.pathName, 0);
      ScratchFolder folder;
      ScratchFolder worlds;
      std::optional<TmpfsMount> disk;
      if (readOnly) {
        disk.emplace(worlds.path(), 4 << 20);
        if (!disk->mounted()) {
          GTEST_SKIP() << "cannot mount a tmpfs here (" << disk->error()
                       << "); this test needs root or CAP_SYS_ADMIN";
        }
      }
      worlds.write("world.dat", path.loadedBytes());
      if (readOnly) {
        ASSERT_TRUE(disk->makeReadOnly());
      }
      const std::filesystem::path target = worlds.path() / "world.dat";
      ASSERT_EQ(::symlink(target.c_str(), (folder.path() / "level.dat").c_str()), 0);

      ToolRun run = runTool(folder.path(), path.input);
      const Bytes world = readOnly ? path.loadedBytes() : path.editedBytes();
      EXPECT_EQ(contains(run.output, transcript::kDone), !readOnly) << run.output;
      if (readOnly) {
        EXPECT_TRUE(endsWith(run.output, "Could not create " + target.string() +
                                             ".replacing: Read-only file system \n" +
                                             transcript::kNothingChanged))
            << run.output;
      }
      EXPECT_EQ(filesIn(worlds.path()), (Files{{"world.dat", world}}));
      EXPECT_TRUE(S_ISLNK(statusOf(folder.path() / "level.dat").st_mode));
      EXPECT_EQ(std::filesystem::read_symlink(folder.path() / "level.dat"), target);
      EXPECT_TRUE(S_ISREG(statusOf(folder.path() / "level.dat.copy").st_mode));
      expectFolder(filesIn(folder.path()), world, path.loadedBytes(), path.loadedBytes(),
                   path.editedBytes());
    }
  }
}

// Where the tool waits with a linked world, in its folder and the world's: every name but the
// link itself is a plain file or a hard link to one, never a symbolic link. A hard link of
// level.dat, made by a pass that changes nothing, is a name of the world file, not of the link.
TEST(FileKindTest, ALinkedWorldsWorkingFilesAreNeverSymbolicLinks) {
  struct Run {
    std::string name;
    std::vector<std::string> answers;  // typed one at a time; the tool waits after each
  };
  const std::vector<Run> runs = {
      {"Health", {"x\n", "y\nHealth\n30\n"}},
      {"GameMode", {"x\n", "y\nGamemode\ncreative\n"}},
      // No count: the count pass's file is a hard link to level.dat.
      {"BlockWithoutCount", {"x\n", "n\n5\nStone\n0\nyes\n"}},
      {"ItemAndCount", {"x\n", "n\n5\nIronShovel\n10\nno\n", "6\nStone\n3\nyes\n"}},
  };
  for (const Run& edit : runs) {
    SCOPED_TRACE(edit.name);
    ScratchFolder folder;
    ScratchFolder worlds;
    worlds.write("world.dat", makeSampleWorld({}));
    ASSERT_EQ(
        ::symlink((worlds.path() / "world.dat").c_str(), (folder.path() / "level.dat").c_str()), 0);
    HeldRun run(folder.path());
    for (const std::string& answer : edit.answers) {
      SCOPED_TRACE("after typing \"" + answer + "\"");
      ASSERT_TRUE(run.type(answer)) << run.screen();
      for (const std::filesystem::path& place : {folder.path(), worlds.path()}) {
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
          const bool theLink = place == folder.path() && entry.path().filename() == "level.dat";
          EXPECT_EQ(S_ISLNK(statusOf(entry.path()).st_mode), theLink) << entry.path();
          EXPECT_TRUE(theLink || S_ISREG(statusOf(entry.path()).st_mode)) << entry.path();
        }
      }
    }
    run.type("k\n");
    ToolRun ended = run.finish();
    EXPECT_EQ(ended.exitStatus, 0) << run.screen();
  }
}

// After the replace the folder synced is the one the new world's name is in: the world's own
// folder, not the one the link is in.
TEST(FileKindTest, ALinkedWorldsOwnFolderIsSyncedAfterTheReplace) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.pathName);
    const EditPath path = pathNamed(edit.pathName, 0);
    ScratchFolder folder;
    ScratchFolder worlds;
    worlds.write("world.dat", path.loadedBytes());
    const std::string worldFolder = std::filesystem::canonical(worlds.path()).string();
    const std::string target = worldFolder + "/world.dat";
    ASSERT_EQ(::symlink(target.c_str(), (folder.path() / "level.dat").c_str()), 0);

    std::vector<std::string> traced = kSyncCalls;
    traced.insert(traced.end(), kRenameCalls.begin(), kRenameCalls.end());
    const std::vector<TracedCall> calls = traceCalls(folder.path(), path.input, traced);
    auto replace = std::find_if(calls.begin(), calls.end(), [&](const TracedCall& call) {
      return isOneOf(call.name, kRenameCalls) && call.result == 0 &&
             call.path == target + ".replacing";
    });
    ASSERT_NE(replace, calls.end()) << "the world is not replaced where it is";
    std::vector<std::string> syncedAfter;
    for (auto call = replace; call != calls.end(); ++call) {
      if (isOneOf(call->name, kSyncCalls) && call->result == 0) {
        syncedAfter.push_back(call->path);
      }
    }
    EXPECT_EQ(syncedAfter, std::vector<std::string>{worldFolder});
    EXPECT_EQ(readFile(target), path.editedBytes());
  }
}

// A level.dat link whose target can't be followed is told, before anything is written: taken for
// the world's own name, the new world would be renamed over the link, a plain file in its
// place, and the world's folder would go unlocked.
TEST(FileKindTest, ALinkThatCannotBeFollowedStopsTheRunWithItsReason) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ScratchFolder folder;
  ScratchFolder worlds;
  const Bytes world = makeSampleWorld({});
  worlds.write("world.dat", world);
  const std::string target = (worlds.path() / "world.dat").string();
  ASSERT_EQ(::symlink(target.c_str(), (folder.path() / "level.dat").c_str()), 0);
  const std::string input = "x\ny\nHealth\n20\nx\nx\n";
  // The first look at where level.dat leads (a sanitized tool reads links of its own first).
  std::optional<std::size_t> followed;
  {
    ScratchFolder traced;
    traced.write("world.dat", world);
    const std::string tracedTarget = (traced.path() / "world.dat").string();
    ASSERT_EQ(::symlink(tracedTarget.c_str(), (traced.path() / "level.dat").c_str()), 0);
    for (const TracedCall& call : traceCalls(traced.path(), input, {"readlink"})) {
      if (call.line.find("level.dat\"") != std::string::npos) {
        followed = call.number;
        break;
      }
    }
  }
  ASSERT_TRUE(followed) << "the run never follows the link";
  RunOptions options;
  options.wrapper = straceInjecting("readlink", *followed, "error=EIO", false);
  const ToolRun run = runTool(folder.path(), input, options);
  EXPECT_EQ(run.output, transcript::kStartScreen + transcript::kLoading +
                            transcript::couldNot("open", "level.dat", "Input/output error") +
                            transcript::kStartCopyFailed);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(std::filesystem::read_symlink(folder.path() / "level.dat"), target);
  EXPECT_EQ(readFile(target), world);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "level.dat.copy"));
}

// A file left by a killed run where a pass that changes nothing puts a hard link to its
// input: the pass removes it and still makes the hard link, not a copy of the world.
TEST(FileKindTest, AFileLeftWhereAHardLinkGoesMakesNoCopy) {
  struct Case {
    std::string left;  // the name of the file a killed run left
    std::string input;
    std::string doneScreen;
    std::pair<std::string, std::string> oneFile;  // two names of one file at the DONE! pause
  };
  const std::vector<Case> cases = {
      {"level.dat.backup",
       "x\nn\n5\nStone\n10\nyes\n",
       transcript::kInventoryDone,
       {"level.dat.backup", "level.dat.USETHISONEMAN"}},
      {"level.dat.USETHISONEMAN",
       "x\nn\n5\nIronShovel\n10\nyes\n",
       transcript::kInventoryDone,
       {"level.dat.USETHISONEMAN", "level.dat.countfinder"}},
      {"level.dat.replacing",
       "x\ny\nHealth\n30\n",
       transcript::kHealthDone,
       {"level.dat", "levelhealth.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left + " left before " + c.input);
    ScratchFolder folder;
    folder.write("level.dat", makeSampleWorld({}));
    folder.write(c.left, toBytes("what a killed run left"));
    HeldRun run(folder.path());
    ASSERT_TRUE(run.type(c.input)) << run.screen();
    ASSERT_TRUE(endsWith(run.screen(), c.doneScreen)) << run.screen();
    const struct stat first = statusOf(folder.path() / c.oneFile.first);
    const struct stat second = statusOf(folder.path() / c.oneFile.second);
    EXPECT_TRUE(first.st_dev == second.st_dev && first.st_ino == second.st_ino)
        << c.oneFile.first << " is a file of its own, not a hard link to " << c.oneFile.second;
    run.type("k\n");
    EXPECT_EQ(run.finish().exitStatus, 0);
  }
}

// A folder named level.dat opens, but cannot be read: the failure is the world's, not the
// copy's, and no part of a copy is left to pass for a way back. A level.dat.copy an earlier run
// left stays exactly as it was: it may be the only way back to that world.
TEST(FileKindTest, AFolderNamedLevelDatIsReportedAsUnreadable) {
  const Bytes earlier = makeSampleWorld({.health = 7});
  for (const bool copyThere : {false, true}) {
    SCOPED_TRACE(copyThere ? "with an earlier level.dat.copy" : "alone");
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "level.dat");
    if (copyThere) {
      folder.write("level.dat.copy", earlier);
    }
    ToolRun run = runTool(folder.path(), "x y Health 40 x");
    EXPECT_EQ(run.output, transcript::kStartScreen + transcript::kLoading +
                              "Could not read level.dat: Is a directory \n" +
                              transcript::kStartCopyFailed);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expectedNames = {"level.dat"};
    Files expectedFiles;
    if (copyThere) {
      expectedNames.push_back("level.dat.copy");
      expectedFiles["level.dat.copy"] = earlier;
    }
    EXPECT_EQ(names, expectedNames);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "level.dat"));
    EXPECT_EQ(filesIn(folder.path()), expectedFiles);
  }
}

// level.dat may be a link to another file of the same folder (the world under a name of the
// player's own): the folder is the world's folder too, and the run that holds its lock is this
// one. The edit goes to that file, and the link stays a link.
TEST(FileKindTest, ALinkToAWorldInTheSameFolderIsEdited) {
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.pathName);
    const EditPath path = pathNamed(edit.pathName, 0);
    ScratchFolder folder;
    folder.write("my world.dat", path.loadedBytes());
    ASSERT_EQ(::symlink("my world.dat", (folder.path() / "level.dat").c_str()), 0);
    ToolRun run = runTool(folder.path(), path.input);
    EXPECT_TRUE(contains(run.output, transcript::kDone)) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(S_ISLNK(statusOf(folder.path() / "level.dat").st_mode));
    EXPECT_EQ(filesIn(folder.path()), (Files{{"level.dat", path.editedBytes()},
                                             {"level.dat.copy", path.loadedBytes()},
                                             {"my world.dat", path.editedBytes()}}));
  }
}

// FAT and exFAT drives refuse a hard link (link fails with EPERM): the finished
// world is copied to the staged name instead, and a pass that changes nothing is a copy too,
// with the same result.
TEST(FileKindTest, WhereFilesCantHaveHardLinksTheStagedWorldIsACopy) {
  if (std::string why = straceUnavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.pathName);
    const EditPath path = pathNamed(edit.pathName, 300 * 1024);
    ScratchFolder folder;
    folder.write("level.dat", path.loadedBytes());
    RunOptions options;
    options.wrapper = straceInjecting("link,linkat", kEveryCall, "error=EPERM", false);
    ToolRun run = runTool(folder.path(), path.input, options);
    EXPECT_TRUE(contains(run.output, transcript::kDone)) << run.output;
    expectFolder(filesIn(folder.path()), path.editedBytes(), path.loadedBytes(), path.loadedBytes(),
                 path.editedBytes());
  }
}

}  // namespace
