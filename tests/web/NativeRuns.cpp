// The native tool's runs for the web page's browser tests, as the programs that export them
// write them: run on a pseudo-terminal, their output cut at every clearing of the screen, and
// bytes as base64 in JSON.

#include "NativeRuns.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "ToolRun.h"

namespace native {

// What "clear" prints for an xterm (the scrollback erase last, where the terminfo entry has
// one): where one screen of the dialogue ends and the next begins.
void writeJsonRows(const std::string& file, const std::string& fields, const std::string& arrayName,
                   const std::vector<std::string>& rows) {
  std::ofstream out(file, std::ios::binary);
  out << "{" << fields << quoted(arrayName) << ": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << "  " << rows[i] << (i + 1 < rows.size() ? ",\n" : "\n");
  }
  out << "]}\n";
  out.close();
  if (!out) {
    fail("cannot write " + file);
  }
}

namespace {

const std::string kClearScreen = "\x1b[H\x1b[2J";
const std::string kClearScrollback = "\x1b[3J";

}  // namespace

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
  std::cerr << program_invocation_short_name << ": " << why << "\n";
  std::exit(1);
}

namespace {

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

}  // namespace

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

}  // namespace native
