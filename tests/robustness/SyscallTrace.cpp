#include "SyscallTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "ScratchFolder.h"
#include "ToolRun.h"

namespace {

// The tool's environment under strace. LeakSanitizer cannot work in a traced process, so a
// sanitized build must not try.
std::string sanitizerOptions() {
  const char* current = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (current != nullptr ? std::string(current) + ":" : "") +
         "detect_leaks=0";
}

// The first quoted argument of a call, which for the calls traced here is a path.
std::string firstPath(const std::string& line) {
  std::size_t open = line.find('"');
  std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// The first argument of a call that takes a descriptor first, or -1.
int firstDescriptor(const std::string& line) {
  std::size_t paren = line.find('(');
  char* end = nullptr;
  long fd = std::strtol(line.c_str() + paren + 1, &end, 10);
  return end != line.c_str() + paren + 1 && (*end == ',' || *end == ')') ? static_cast<int>(fd)
                                                                         : -1;
}

// What the call returned, or -1.
long result(const std::string& line) {
  std::size_t equals = line.rfind(") = ");
  return equals == std::string::npos ? -1 : std::strtol(line.c_str() + equals + 4, nullptr, 10);
}

bool relative(const std::string& path) {
  return !path.empty() && path[0] != '/';
}

}  // namespace

std::string straceUnavailable() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    return "strace is not installed (scripts/install-deps installs it)";
  }
  if (std::system("strace -f -qq -o /dev/null -e trace=none true >/dev/null 2>&1") != 0) {
    return "strace cannot trace here: ptrace is not permitted";
  }
  return {};
}

std::vector<TracedCall> traceCalls(const std::filesystem::path& folder, const std::string& input,
                                   const std::vector<std::string>& syscalls) {
  // Opens are always traced: they tell which file a descriptor stands for.
  std::string traced = "?open,?openat";
  for (const std::string& name : syscalls) {
    traced += ",?" + name;
  }
  ScratchFolder logFolder;
  const std::string log = (logFolder.path() / "calls").string();
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-o", log, "-e", "trace=" + traced, "-E", sanitizerOptions()};
  ToolRun run = runTool(folder, input, options);
  EXPECT_TRUE(run.exitedNormally && run.exitStatus == 0)
      << "the run under strace failed: signal " << run.signal << ", status " << run.exitStatus;

  std::vector<TracedCall> calls;
  std::map<std::string, std::size_t> numbers;
  std::map<int, std::string> folderFiles;  // open descriptors of the folder's files
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0 || line[0] == '-' || line[0] == '+') {
      continue;
    }
    std::string name = line.substr(0, paren);
    std::string file;
    if (name == "open" || name == "openat" || name == "rename" || name == "renameat" ||
        name == "renameat2" || name == "unlink" || name == "unlinkat" || name == "link" ||
        name == "linkat") {
      std::string path = firstPath(line);
      file = relative(path) ? path : "";
      if ((name == "open" || name == "openat") && result(line) >= 0) {
        int fd = static_cast<int>(result(line));
        if (file.empty()) {
          folderFiles.erase(fd);
        } else {
          folderFiles[fd] = file;
        }
      }
    } else if (auto found = folderFiles.find(firstDescriptor(line)); found != folderFiles.end()) {
      file = found->second;
      if (name == "close") {
        folderFiles.erase(found);
      }
    }
    std::size_t number = ++numbers[name];
    bool wanted = false;
    for (const std::string& syscall : syscalls) {
      wanted = wanted || syscall == name;
    }
    if (wanted) {
      calls.push_back({name, number, file, line});
    }
  }
  return calls;
}

std::vector<std::string> straceInjecting(const std::string& syscall, std::size_t when,
                                         const std::string& action, bool followChildren) {
  std::vector<std::string> command = {"strace", "-D", "-qq", "-o", "/dev/null"};
  if (followChildren) {
    // Not with --seccomp-bpf, which would be faster: strace 6.1 then injects nothing.
    command.push_back("-f");
  }
  command.insert(command.end(),
                 {"-e", "trace=" + syscall, "-e",
                  "inject=" + syscall + ":" + action + ":when=" + std::to_string(when), "-E",
                  sanitizerOptions()});
  return command;
}
