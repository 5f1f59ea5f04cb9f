// The screen is cleared on a terminal, by the terminal's own sequence with its padding applied,
// and nowhere else: output to a pipe, or to a terminal terminfo does not know, is the plain
// transcript whatever TERM says, and nothing goes to standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ToolRun.h"
#include "Transcript.h"

namespace {

using namespace transcript;

const std::string kInput = "x y Health 30 x\n";

std::string healthEditTranscript(const Bytes& world) {
  return upToMenu({.size = std::to_string(world.size())}) + kSettingQuestion + kHealthQuestion +
         kHealthDone;
}

// Runs the tool with its standard output on a pseudo-terminal in raw mode (no line ends
// rewritten), as a terminal window gives it, and returns everything it wrote there.
std::string runOnATerminal(const ScratchFolder& folder, const std::string& term) {
  int terminal = -1;
  int tool = -1;
  if (::openpty(&terminal, &tool, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal here";
    return {};
  }
  ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
  termios raw{};
  ::tcgetattr(tool, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(tool, TCSANOW, &raw);
  int input[2];
  EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
  RunOptions options;
  options.environment = {{"TERM", term}};
  const int child = startTool(folder.path(), input[0], tool, options);
  ::close(input[0]);
  ::close(tool);
  EXPECT_EQ(::write(input[1], kInput.data(), kInput.size()), static_cast<ssize_t>(kInput.size()));
  ::close(input[1]);
  std::string written;
  char buffer[4096];
  // Once the tool has ended and closed its side, reading the terminal fails (EIO).
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return written;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string without(std::string text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

TEST(TerminalTest, ATerminalIsClearedBeforeTheStartScreenAndAtEveryClear) {
  const Bytes world = makeSampleWorld({});
  ScratchFolder folder;
  folder.write("level.dat", world);
  const std::string written = runOnATerminal(folder, "xterm");
  // xterm's clear: home, then erase the display.
  const std::string clear = "\x1b[H\x1b[2J";
  EXPECT_EQ(written.rfind(clear + kStartScreen, 0), 0u) << written.substr(0, 80);
  // The start screen, the loading line, the setting question, the health question and DONE!.
  EXPECT_EQ(countOf(written, clear), 5u);
  EXPECT_EQ(without(written, clear), healthEditTranscript(world));
}

TEST(TerminalTest, APipeGetsNoEscapeByteWhateverTermSays) {
  const Bytes world = makeSampleWorld({});
  const std::vector<std::optional<std::string>> terms = {"xterm", "xterm-256color",   "linux",
                                                         "vt100", "screen",           "dumb",
                                                         "",      "no-such-terminal", std::nullopt};
  for (const std::optional<std::string>& term : terms) {
    SCOPED_TRACE(term ? "TERM=" + *term : std::string("TERM unset"));
    ScratchFolder folder;
    folder.write("level.dat", world);
    RunOptions options;
    options.environment = {{"TERM", term}};
    options.captureErrors = true;
    ToolRun run = runTool(folder.path(), kInput, options);
    EXPECT_EQ(run.output, healthEditTranscript(world));
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exitStatus, 0);
  }
}

// Terminfo's padding ($<50> after vt100's clear) is a delay for the terminal, which tputs turns
// into what the terminal needs: it is never printed as it is written.
TEST(TerminalTest, PaddingIsAppliedNeverPrinted) {
  const Bytes world = makeSampleWorld({});
  ScratchFolder folder;
  folder.write("level.dat", world);
  const std::string written = runOnATerminal(folder, "vt100");
  const std::string clear = "\x1b[H\x1b[J";
  EXPECT_EQ(written.find("$<"), std::string::npos) << written.substr(0, 80);
  EXPECT_EQ(countOf(written, clear), 5u);
  // Padding characters, where the terminal's speed calls for them, are NUL bytes.
  EXPECT_EQ(without(without(written, clear), std::string(1, '\0')), healthEditTranscript(world));
}

// A terminal terminfo does not know can't be cleared: the run goes on as on a pipe, with no
// message and no early end.
TEST(TerminalTest, AnUnknownTerminalGoesOnWithoutAClear) {
  const Bytes world = makeSampleWorld({});
  ScratchFolder folder;
  folder.write("level.dat", world);
  EXPECT_EQ(runOnATerminal(folder, "no-such-terminal"), healthEditTranscript(world));
}

}  // namespace
