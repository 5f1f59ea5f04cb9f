#include <gtest/gtest.h>

#include <vector>

#include "Dialogue.h"
#include "SampleWorld.h"
#include "Transcript.h"

namespace {

// Written out here, apart from the tool's code, so that every byte of it is checked.
const std::string kUsage =
    "Usage: zorv-inventory-editor [--help | --version]\n"
    "\n"
    "Shows and edits level.dat, the saved world file of the game ZORV, in the\n"
    "current folder. Run it without arguments in a folder that holds a copy of\n"
    "level.dat and answer its questions: it shows a summary of the world, then\n"
    "sets the player's health, switches the game mode, or changes inventory slots.\n"
    "\n"
    "Files, all in the current folder:\n"
    "  level.dat        the world; a finished edit replaces it in one step\n"
    "  level.dat.copy   made at every start: the world as loaded, your way back\n"
    "                   (cp level.dat.copy level.dat)\n"
    "  levelhealth.dat, level.dat.gametypechanger, level.dat.countfinder,\n"
    "  level.dat.USETHISONEMAN, level.dat.backup, level.dat.replacing\n"
    "                   an edit's working files, removed by the time it ends\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "\n"
    "The manual: man zorv-inventory-editor\n";

// The build passes the project's version to these tests as it does to the tool.
const std::string kVersion = "zorv-inventory-editor " ZORV_VERSION "\n";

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

  const std::vector<Case> cases = {
      {"Help", {"--help"}, kUsage},
      {"ShortHelp", {"-h"}, kUsage},
      {"Version", {"--version"}, kVersion},
      {"HelpAfterAnIgnoredArgument", {"level.dat", "--help"}, kUsage},
      {"FirstOfHelpAndVersionWins", {"--help", "--version"}, kUsage},
      {"FirstOfVersionAndHelpWins", {"--version", "-h"}, kVersion},
      // Without a world the dialogue would make an empty level.dat.copy; these make nothing.
      {"HelpWithoutAWorld", {"--help"}, kUsage, false},
      {"VersionWithoutAWorld", {"--version"}, kVersion, false},
      {"OtherArgumentsAreIgnored", {"--helper", "-H", "version", "--", "-v"}, ""},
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

// --help and --version: exactly their text, exit status 0 and the folder left as it was (no
// level.dat.copy). Other arguments: the usual dialogue.
TEST_P(CommandLineTest, RunsAsScripted) {
  expectDialogue(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineTest, ::testing::ValuesIn(commandLineDialogues()),
                         DialogueName());

}  // namespace
