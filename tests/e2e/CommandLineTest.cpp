#include <gtest/gtest.h>

#include <vector>

#include "CommandLineTexts.h"
#include "Dialogue.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

struct Case {
  std::string name;
  std::vector<std::string> arguments;
  std::string expectedOutput;  // empty: the dialogue runs as it does without arguments
  bool withWorld = true;
};

std::vector<Dialogue> commandLineDialogues() {
  const Bytes world = makeSampleWorld({});
  transcript::SummaryLines lines;
  lines.size = std::to_string(world.size());
  const std::string names = expectedNamesList();

  const std::vector<Case> cases = {
      {"Help", {"--help"}, kUsage},
      {"ShortHelp", {"-h"}, kUsage},
      {"Version", {"--version"}, kVersion},
      {"HelpAfterAnIgnoredArgument", {"level.dat", "--help"}, kUsage},
      {"FirstOfHelpAndVersionWins", {"--help", "--version"}, kUsage},
      {"FirstOfVersionAndHelpWins", {"--version", "-h"}, kVersion},
      {"Names", {"--names"}, names},
      {"FirstOfNamesAndHelpWins", {"--names", "--help"}, names},
      // Without a world the dialogue would make an empty level.dat.copy; these make nothing.
      {"HelpWithoutAWorld", {"--help"}, kUsage, false},
      {"VersionWithoutAWorld", {"--version"}, kVersion, false},
      {"NamesWithoutAWorld", {"--names"}, names, false},
      {"OtherArgumentsAreIgnored", {"--helper", "-H", "version", "--", "-v", "--name", "-n"}, ""},
  };
  std::vector<Dialogue> dialogues;
  for (const Case& c : cases) {
    Dialogue d{c.name, std::nullopt, "x\n", c.expectedOutput, {}};
    if (c.withWorld) {
      d.world = world;
      d.expectedFiles["level.dat"] = world;
    }
    if (c.expectedOutput.empty()) {
      d.expectedOutput = transcript::upToMenu(lines) + transcript::kInputEnded;
      d.expectedFiles["level.dat.copy"] = world;
    } else {
      d.exitStatus = 0;
    }
    d.options.arguments = c.arguments;
    dialogues.push_back(d);
  }
  return dialogues;
}

class CommandLineTest : public ::testing::TestWithParam<Dialogue> {};

// --help, --version and --names: exactly their text, exit status 0 and the folder left as it was
// (no level.dat.copy). Other arguments: the usual dialogue.
TEST_P(CommandLineTest, RunsAsScripted) {
  expectDialogue(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineTest, ::testing::ValuesIn(commandLineDialogues()),
                         DialogueName());

// Output that cannot be written (here a full disk) is a failure, not an answer given: a script
// reading the list of names must not take a cut one for the whole. A dialogue that could not
// show itself, and changed nothing, ends the same way.
TEST(CommandLineOutputTest, OutputThatCannotBeWrittenIsTold) {
  const Bytes world = makeSampleWorld({});
  struct Run {
    std::string name;
    std::vector<std::string> arguments;
  };
  for (const Run& c : std::vector<Run>{
           {"names", {"--names"}}, {"help", {"--help"}}, {"a dialogue that changes nothing", {}}}) {
    ScratchFolder folder;
    folder.write("level.dat", world);
    RunOptions options;
    options.wrapper = {"sh", "-c", "exec \"$@\" >/dev/full", "sh"};
    options.arguments = c.arguments;
    options.captureErrors = true;
    const ToolRun run = runTool(folder.path(), "x\n", options);
    EXPECT_TRUE(run.exitedNormally) << c.name;
    EXPECT_EQ(run.exitStatus, 2) << c.name;
    EXPECT_NE(run.errors.find("could not write to the standard output"), std::string::npos)
        << c.name << ": " << run.errors;
    EXPECT_EQ(folder.read("level.dat"), world) << c.name;
  }
}

}  // namespace
