/*
 * Builds sample edits as tool input paired with the worlds before and after, and judges the folder
 * and output that a run leaves. Expected worlds come from the same sample generator as the loaded
 * one, so a correct edit can be checked byte for byte. A test takes a path from editingPaths or
 * pathNamed, runs the tool, and hands the output and the folder's files to
 * expectFinishedOrPlainFailure, which checks the wording itself and leaves the files to
 * expectFolder. whichWorld keeps the messages short.
 */
#include "EditPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Transcript.h"
#include "WorldEdits.h"

namespace {

// The staged replacement is a hard link to the last working file: it takes no room.
const std::vector<std::string> kHealthWrites = {"level.dat.copy", "levelhealth.dat"};
// Order matters in each of these lists: index 0 is the start copy and index 1 the first working
// file, which the failed-call tests pick by position.
const std::vector<std::string> kGameModeWrites = {"level.dat.copy", "level.dat.gametypechanger"};
const std::vector<std::string> kInventoryWrites = {"level.dat.copy", "level.dat.countfinder",
                                                   "level.dat.USETHISONEMAN", "level.dat.backup"};
// With no item chosen, the item pass changes nothing: its file is a hard link to the block
// pass's, which is the new world.
const std::vector<std::string> kBlocksOnlyWrites = {"level.dat.copy", "level.dat.countfinder",
                                                    "level.dat.USETHISONEMAN"};

// level.dat as loaded when it is there, else nothing: for the checks of a failed run.
const Bytes* worldIn(const std::map<std::string, Bytes>& files) {
  // The pointer returned below points into files, so it is good only while that map lives. A null
  // result has already been recorded as a test failure, and the caller only has to stop.
  auto world = files.find("level.dat");
  if (world == files.end()) {
    ADD_FAILURE() << "level.dat is gone";
    return nullptr;
  }
  return &world->second;
}

}  // namespace

std::vector<EditPath> editingPaths(std::uint64_t fillerBytes) {
  // The filler is set before the other worlds are copied from this one, so a loaded world and its
  // expected world differ in the edit alone.
  SampleWorldOptions survival;
  survival.fillerBytes = fillerBytes;
  SampleWorldOptions edited = survival;
  edited.health = 30;
  SampleWorldOptions madeCreative = survival;
  madeCreative.gameType = 1;
  // Slot number n is slot byte n + 9.
  SampleWorldOptions stoneInSlot5 = withEntry(survival, 14, 1, 10);
  // Built on stoneInSlot5 because one run makes both changes: slot 5 (byte 14) gets 10 of id 1,
  // then slot 20 (byte 29) gets 1 of id 256.
  SampleWorldOptions alsoShovelInSlot20 = withEntry(stoneInSlot5, 29, 256, 1);
  return {
      {"Health", "x y Health 30 x\n", survival, edited, kHealthWrites},
      {"GameMode", "x y Gamemode creative x\n", survival, madeCreative, kGameModeWrites},
      {"InventoryTwoCycles", "x n 5 Stone 10 no 20 IronShovel 1 yes x\n", survival,
       alsoShovelInSlot20, kInventoryWrites},
      {"InventoryBlocksOnly", "x n 5 Stone 10 yes x\n", survival, stoneInSlot5, kBlocksOnlyWrites},
  };
}

EditPath pathNamed(const std::string& name, std::uint64_t fillerBytes) {
  for (EditPath& path : editingPaths(fillerBytes)) {
    if (path.name == name) {
      // Returns a copy, since the vector looped over is gone once the function returns.
      return path;
    }
  }
  throw std::logic_error("no edit path named " + name);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool endsWith(std::string_view text, std::string_view end) {
  // The size test must come first: with a longer end the unsigned subtraction would wrap and
  // substr would throw. An empty end matches every text.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string whichWorld(const Bytes& actual, const Bytes& loaded, const Bytes& edited) {
  if (actual == loaded) {
    return "the world as loaded";
  }
  if (actual == edited) {
    return "the edited world";
  }
  // With both ends given, mismatch stops at the shorter of the two. If 100 bytes are left of a
  // 300-byte world and all of them match, the message says they differ from byte 100, which is
  // where the file was cut off.
  auto [difference, unused] =
      std::mismatch(actual.begin(), actual.end(), loaded.begin(), loaded.end());
  return "neither world: " + std::to_string(actual.size()) +
         " bytes, differing from the world as loaded from byte " +
         std::to_string(difference - actual.begin());
}

void expectFolder(const std::map<std::string, Bytes>& files, const Bytes& world,
                  const std::optional<Bytes>& copy, const Bytes& loaded, const Bytes& edited,
                  const std::vector<std::string>& alsoThere) {
  // Comparing sets of names reports missing and unexpected files in one failure, and neither order
  // nor a name given twice matters.
  std::set<std::string> expectedNames(alsoThere.begin(), alsoThere.end());
  expectedNames.insert("level.dat");
  if (copy) {
    expectedNames.insert("level.dat.copy");
  }
  std::set<std::string> names;
  for (const auto& [name, unused] : files) {
    names.insert(name);
  }
  EXPECT_EQ(names, expectedNames) << "the files left in the folder";

  auto worldFile = files.find("level.dat");
  if (worldFile == files.end()) {
    ADD_FAILURE() << "level.dat is gone";
  } else {
    // Compared inside EXPECT_TRUE so that a failure prints whichWorld's short description and not
    // the bytes of both worlds.
    EXPECT_TRUE(worldFile->second == world)
        << "level.dat is " << whichWorld(worldFile->second, loaded, edited) << ", expected "
        << whichWorld(world, loaded, edited);
  }
  auto copyFile = files.find("level.dat.copy");
  // A missing or unwanted copy already shows in the names compared above, so only the contents are
  // left to check.
  if (copy && copyFile != files.end()) {
    EXPECT_TRUE(copyFile->second == *copy)
        << "level.dat.copy is " << whichWorld(copyFile->second, loaded, edited) << ", expected "
        << whichWorld(*copy, loaded, edited);
  }
}

void expectFinishedOrPlainFailure(const ToolRun& run, const std::map<std::string, Bytes>& files,
                                  const Bytes& loaded, const Bytes& edited,
                                  const ExpectedEnd& expected,
                                  const std::vector<std::string>& alsoThere,
                                  const std::optional<std::string>& finishedOutput) {
  using namespace transcript;
  // A fatal check returns from this function only; the calling test carries on.
  ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus, expected.kind == ExpectedEnd::Kind::finished ? 0 : 2);
  const Bytes* world = worldIn(files);
  if (world == nullptr) {
    return;
  }

  switch (expected.kind) {
    case ExpectedEnd::Kind::finished:
      // A failure that only shortened the summary or the slot listing may have been
      // mentioned; none of the edit's own failures may have been.
      EXPECT_TRUE(contains(run.output, kDone)) << run.output;
      EXPECT_FALSE(contains(run.output, kNothingChanged)) << run.output;
      EXPECT_FALSE(contains(run.output, kStartCopyFailed)) << run.output;
      expectFolder(files, edited, loaded, loaded, edited, alsoThere);
      return;
    case ExpectedEnd::Kind::plainFailure:
    case ExpectedEnd::Kind::stopped:
      break;
  }

  EXPECT_TRUE(*world == loaded) << "level.dat is " << whichWorld(*world, loaded, edited);
  const std::size_t failure = run.output.find("Could not ");
  if (failure == std::string::npos) {
    ADD_FAILURE() << "the edit did not say what it could not do:\n" << run.output;
    return;
  }
  const std::size_t lineEnd = run.output.find('\n', failure);
  // Splits the output into what came before the failure, its line and the rest. For "abc\nCould
  // not x\nrest", failure is 4 and lineEnd 15, so said is the 12 characters "Could not x\n" and
  // after is "rest". The line keeps its newline, so the expected lines need one too. Without a
  // newline, said runs to the end and after is empty.
  const std::string said = run.output.substr(
      failure, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - failure);
  const std::string after = run.output.substr(failure + said.size());
  EXPECT_NE(std::find(expected.said.begin(), expected.said.end(), said), expected.said.end())
      << "the tool said \"" << said << "\"; expected \"" << expected.said.front() << "\"";
  if (finishedOutput) {
    // Both are cut at the same offset, so this is a prefix test. If the undisturbed output is
    // shorter than that, substr gives all of it and the comparison fails.
    EXPECT_EQ(finishedOutput->substr(0, failure), run.output.substr(0, failure))
        << "before its failure the run printed what an undisturbed run does not";
  }
  if (expected.kind == ExpectedEnd::Kind::stopped) {
    // Equality, not a search: a second failure line or a further prompt after the first failure
    // also fails the test.
    EXPECT_EQ(after, kStartCopyFailed) << "after \"" << said << "\"";
    expectFolder(files, loaded, expected.copyKept ? std::optional<Bytes>(loaded) : std::nullopt,
                 loaded, edited, alsoThere);
  } else if (expected.mayStopAtLoad && after == kStartCopyFailed) {
    // The start copy failed and the run stopped there: part of a copy would pass for a way
    // back, so none is left.
    expectFolder(files, loaded, std::nullopt, loaded, edited, alsoThere);
  } else if (expected.mayStopAtLoad) {
    // Its sync failed just before level.dat was to be replaced: the edit fails plainly.
    EXPECT_EQ(after, kNothingChanged) << "after \"" << said << "\"";
    expectFolder(files, loaded, loaded, loaded, edited, alsoThere);
  } else {
    EXPECT_EQ(after, kNothingChanged) << "after \"" << said << "\"";
    expectFolder(files, loaded, loaded, loaded, edited, alsoThere);
  }
  // "DONE!" may only have come before a rename that was then refused.
  if (contains(run.output, kDone)) {
    // rfind with position 0 looks at the start alone, so this asks whether the line begins with
    // these words, whatever reason follows.
    EXPECT_EQ(said.rfind("Could not replace level.dat: ", 0), 0u) << run.output;
    EXPECT_LT(run.output.find(kDone), failure);
  }
}

std::string identifier(std::string_view text) {
  std::string name;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // One character out for each byte in, so different texts can give the same name: "a-b" and
    // "a.b" both become "a_b". Test names built from it need something else to tell such texts
    // apart.
    name.push_back(plain ? c : '_');
  }
  return name;
}
