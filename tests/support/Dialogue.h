#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "ToolRun.h"

// One scripted run of the real tool: the folder it starts in, what the user types, and exactly
// what it must print and leave behind. Tables of these are the end-to-end tests.
struct Dialogue {
  std::string name;            // letters, digits and underscores: it names the test
  std::optional<Bytes> world;  // level.dat, or no world file at all
  std::string input;
  std::string expectedOutput;
  std::map<std::string, Bytes> expectedFiles;  // every file of the folder afterwards
  RunOptions options;
  // The exit status; when not given, the one the transcript calls for (expectedStatusOf).
  std::optional<int> exitStatus;
  // What stands in the folder besides level.dat before the run: files, such as a working file
  // left by a killed run, and empty folders. The tool never removes a folder, so these are the
  // folders afterwards too.
  std::map<std::string, Bytes> placedFiles;
  std::vector<std::string> placedFolders;
};

// What a run that prints this must end with: 0 once an edit said "DONE!", 2 when a file failed
// it ("Could not ...") or the world is missing, else 1 (a refusal, input that ended, nothing to
// change).
int expectedStatusOf(const std::string& output);

// Runs the dialogue in a fresh scratch folder and checks output, exit status, files and folders.
void expectDialogue(const Dialogue& dialogue);

// The folder after most dialogues: level.dat and the start copy.
std::map<std::string, Bytes> worldAndCopy(const Bytes& world, const Bytes& copy);
std::map<std::string, Bytes> worldOnly(const Bytes& world);

// The one test of every dialogue table: tests/support/DialogueTest.cpp runs each row with
// expectDialogue, and the programs that run tables instantiate it with them
// (tests/e2e/EndToEndTest.cpp, tests/robustness/DialogueEndTest.cpp).
class DialogueTest : public ::testing::TestWithParam<Dialogue> {};

inline std::ostream& operator<<(std::ostream& out, const Dialogue& dialogue) {
  return out << dialogue.name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case after its dialogue.
struct DialogueName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.name;
  }
};
