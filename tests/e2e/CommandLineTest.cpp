#include <gtest/gtest.h>

#include <vector>

#include "CommandLineTexts.h"
#include "Dialogue.h"
#include "SampleWorld.h"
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

}  // namespace
