// Writes the end-to-end dialogue tables as JSON for the web page's browser tests, so that the
// page is held to the same rows as the native tool, from one source. Each row comes with what
// the native tool does in it, run twice in one folder (the page's "Run again" is a second start
// in a folder): the output of each run cut at every clearing of the screen, and the folder's
// files after it. To see the clearings, the tool's output goes to a pseudo-terminal, with
// TERM=xterm; the first run's output without them must be the row's expected output, and its
// files the row's expected files, or the export fails.
//
//   zorv-export-dialogues FILE.json
//
// Beside the rows, the names list as the native tool prints it with --names, for the page's own
// list to be held to.
//
// Rows that need what the browser has no form of (a file-size limit, a wrapper program,
// command-line arguments, files or folders beside level.dat before the run) are written with
// the reason they are skipped.

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "ScratchFolder.h"
#include "ToolRun.h"

namespace {

// What "clear" prints for an xterm (the scrollback erase last, where the terminfo entry has
// one): where one screen of the dialogue ends and the next begins.
const std::string kClearScreen = "\x1b[H\x1b[2J";
const std::string kClearScrollback = "\x1b[3J";

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                     static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 2]));
    for (int shift = 18; shift >= 0; shift -= 6) {
      text.push_back(kDigits[(group >> shift) & 63]);
    }
  }
  if (i < bytes.size()) {
    unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) {
      group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    }
    text.push_back(kDigits[(group >> 18) & 63]);
    text.push_back(kDigits[(group >> 12) & 63]);
    text.push_back(i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

std::string asText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A JSON string of printable ASCII text, such as a name or a reason.
std::string quoted(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json.push_back('\\');
    }
    json.push_back(c);
  }
  return json + "\"";
}

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "zorv-export-dialogues: " << why << "\n";
  std::exit(1);
}

// A pseudo-terminal whose far side gets the tool's output as it is written: no "\r" added
// before each "\n", nothing else changed.
struct Terminal {
  int main = -1;
  int side = -1;
};

Terminal openTerminal() {
  Terminal terminal;
  terminal.main = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.main < 0 || ::grantpt(terminal.main) != 0 || ::unlockpt(terminal.main) != 0) {
    fail("cannot open a pseudo-terminal");
  }
  terminal.side = ::open(::ptsname(terminal.main), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (terminal.side < 0 || ::tcgetattr(terminal.side, &settings) != 0) {
    fail("cannot open the far side of a pseudo-terminal");
  }
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(terminal.side, TCSANOW, &settings);
  return terminal;
}

// Everything the tool writes to the terminal until it ends, and it ends when the last holder
// of the far side closes it (the read fails with EIO).
std::string readUntilClosed(int fd) {
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      data.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return data;
    }
  }
}

// One run of the native tool in folder, its standard input the whole of input, as the
// end-to-end tests give it, and its output on a terminal.
std::string runOnTerminal(const ScratchFolder& folder, const std::string& input) {
  Terminal terminal = openTerminal();
  int toTool[2];
  if (::pipe2(toTool, O_CLOEXEC) != 0) {
    fail("cannot make a pipe");
  }
  RunOptions options;
  options.environment = {{"TERM", "xterm"}};
  int child = startTool(folder.path(), toTool[0], terminal.side, options);
  ::close(toTool[0]);
  ::close(terminal.side);
  // The answers are a few bytes: they fit into the pipe at once, whatever the tool reads.
  std::size_t done = 0;
  while (done < input.size()) {
    ssize_t written = ::write(toTool[1], input.data() + done, input.size() - done);
    if (written <= 0) {
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  ::close(toTool[1]);
  std::string output = readUntilClosed(terminal.main);
  ::close(terminal.main);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) {
    fail("the tool did not end normally");
  }
  return output;
}

// The output cut at each clearing of the screen: what each screen showed.
std::vector<std::string> screensOf(const std::string& output) {
  std::vector<std::string> screens(1);
  std::size_t at = 0;
  while (at < output.size()) {
    if (output.compare(at, kClearScreen.size(), kClearScreen) == 0) {
      at += kClearScreen.size();
      if (output.compare(at, kClearScrollback.size(), kClearScrollback) == 0) {
        at += kClearScrollback.size();
      }
      screens.emplace_back();
    } else {
      screens.back().push_back(output[at++]);
    }
  }
  return screens;
}

std::string joined(const std::vector<std::string>& screens) {
  std::string all;
  for (const std::string& screen : screens) {
    all += screen;
  }
  return all;
}

struct NativeRun {
  std::vector<std::string> screens;
  std::map<std::string, Bytes> files;
};

std::string runJson(const NativeRun& run) {
  std::ostringstream json;
  json << "{\"screens\": [";
  for (std::size_t i = 0; i < run.screens.size(); ++i) {
    json << (i > 0 ? ", " : "") << quoted(base64(run.screens[i]));
  }
  json << "], \"files\": {";
  bool first = true;
  for (const auto& [name, bytes] : run.files) {
    json << (first ? "" : ", ") << quoted(name) << ": " << quoted(base64(asText(bytes)));
    first = false;
  }
  json << "}}";
  return json.str();
}

std::optional<std::string> whySkipped(const Dialogue& dialogue) {
  if (dialogue.options.fileSizeLimit) {
    return "needs a file-size limit, which the browser has no form of";
  }
  if (!dialogue.options.wrapper.empty()) {
    return "runs the tool under " + dialogue.options.wrapper.front() + ", a native program";
  }
  if (!dialogue.options.arguments.empty()) {
    return "gives the tool command-line arguments, which the page has none of";
  }
  if (!dialogue.placedFiles.empty() || !dialogue.placedFolders.empty()) {
    return "starts with files or folders beside level.dat, which the page's chooser does not give";
  }
  return std::nullopt;
}

std::string dialogueJson(const std::string& table, const Dialogue& dialogue) {
  std::ostringstream json;
  json << "{\"table\": " << quoted(table) << ", \"name\": " << quoted(dialogue.name);
  json << ", \"world\": "
       << (dialogue.world ? quoted(base64(asText(*dialogue.world))) : std::string("null"));
  json << ", \"input\": " << quoted(base64(dialogue.input));
  if (std::optional<std::string> reason = whySkipped(dialogue)) {
    json << ", \"skip\": " << quoted(*reason) << "}";
    return json.str();
  }
  ScratchFolder folder;
  if (dialogue.world) {
    folder.write("level.dat", *dialogue.world);
  }
  std::vector<NativeRun> runs;
  for (int start = 0; start < 2; ++start) {
    NativeRun run;
    run.screens = screensOf(runOnTerminal(folder, dialogue.input));
    run.files = folder.files();
    runs.push_back(std::move(run));
  }
  if (joined(runs[0].screens) != dialogue.expectedOutput ||
      runs[0].files != dialogue.expectedFiles) {
    fail(table + "/" + dialogue.name + ": on a terminal the tool did not run as the table says");
  }
  json << ", \"runs\": [" << runJson(runs[0]) << ", " << runJson(runs[1]) << "]}";
  return json.str();
}

// What the native tool prints for --names.
std::string nativeNamesList() {
  ScratchFolder folder;
  RunOptions options;
  options.arguments = {"--names"};
  ToolRun run = runTool(folder.path(), "", options);
  if (!run.exitedNormally || run.exitStatus != 0 || run.output.empty()) {
    fail("the tool did not print its names list");
  }
  return run.output;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: zorv-export-dialogues FILE.json\n";
    return 2;
  }
  std::vector<std::string> rows;
  for (const DialogueTable& table : allDialogueTables()) {
    for (const Dialogue& dialogue : table.dialogues) {
      rows.push_back(dialogueJson(table.name, dialogue));
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "{\"namesList\": " << quoted(base64(nativeNamesList())) << ",\n";
  out << "\"dialogues\": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << "  " << rows[i] << (i + 1 < rows.size() ? ",\n" : "\n");
  }
  out << "]}\n";
  out.close();
  if (!out) {
    fail(std::string("cannot write ") + argv[1]);
  }
  std::cout << rows.size() << " dialogues written to " << argv[1] << "\n";
  return 0;
}
