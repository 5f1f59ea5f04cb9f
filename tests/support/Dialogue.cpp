/*
 * Plays one scripted run from an empty folder to its final state. expectDialogue lays out the
 * files and folders, runs the tool, and compares how it ended, what it printed and what it left.
 * Its checks are EXPECTs, so one run reports every difference. The remaining functions work out
 * the default exit status and build or print file maps.
 */
#include "Dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Transcript.h"

namespace {

// Byte vectors print badly; show files as escaped text so a difference is readable.
std::map<std::string, std::string> printable(const std::map<std::string, Bytes>& files) {
  std::map<std::string, std::string> result;
  for (const auto& [name, bytes] : files) {
    std::string text;
    for (std::uint8_t b : bytes) {
      // The backslash is escaped too, so different bytes never print alike: a line feed becomes
      // \x0a and a backslash \x5c.
      if (b >= 0x20 && b < 0x7F && b != '\\') {
        text.push_back(static_cast<char>(b));
      } else {
        static const char* const kHex = "0123456789abcdef";
        text += "\\x";
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
      }
    }
    result[name] = text;
  }
  return result;
}

}  // namespace

// The done text is looked for first, so it gives 0 even if "Could not " also appears.
int expectedStatusOf(const std::string& output) {
  if (output.find(transcript::kDone) != std::string::npos) {
    return 0;
  }
  const bool fileFailed = output.find("Could not ") != std::string::npos ||
                          output.find(transcript::kMissingWorld) != std::string::npos;
  return fileFailed ? 2 : 1;
}

void expectDialogue(const Dialogue& dialogue) {
  ScratchFolder folder;
  if (dialogue.world) {
    folder.write("level.dat", *dialogue.world);
  }
  for (const auto& [name, bytes] : dialogue.placedFiles) {
    folder.write(name, bytes);
  }
  for (const std::string& name : dialogue.placedFolders) {
    std::filesystem::create_directory(folder.path() / name);
  }
  ToolRun run = runTool(folder.path(), dialogue.input, dialogue.options);
  EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exitStatus,
            dialogue.exitStatus.value_or(expectedStatusOf(dialogue.expectedOutput)));
  EXPECT_EQ(run.output, dialogue.expectedOutput);
  EXPECT_EQ(printable(folder.files()), printable(dialogue.expectedFiles));
  // Sorted because the lists are compared element by element, while a dialogue may name its
  // folders in any order.
  std::vector<std::string> folders = dialogue.placedFolders;
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(foldersIn(folder.path()), folders);
}

std::map<std::string, Bytes> worldAndCopy(const Bytes& world, const Bytes& copy) {
  return {{"level.dat", world}, {"level.dat.copy", copy}};
}

std::map<std::string, Bytes> worldOnly(const Bytes& world) {
  return {{"level.dat", world}};
}
