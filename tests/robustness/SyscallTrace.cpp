/*
 * Puts the tool under strace, either to record its system calls or to change what chosen ones do,
 * and turns a recorded log into a list of calls. traceCalls builds the command, runs it to the end
 * and then reads the log from top to bottom, carrying tables of open descriptors so that a call
 * showing just a number gets the path it was opened by. Both straceInjecting overloads run
 * nothing: they return a command for the caller to use as a wrapper. The two routes share the
 * wording of injections and the sanitizer setting.
 */
#include "SyscallTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Options already set are kept in front, because the sanitizer lets the last setting of a name
  // win: a=1 becomes a=1:detect_leaks=0.
  return std::string("ASAN_OPTIONS=") + (current != nullptr ? std::string(current) + ":" : "") +
         "detect_leaks=0";
}

// The quoted arguments of a call, which for the calls traced here are paths.
std::vector<std::string> quotedPaths(const std::string& line) {
  std::vector<std::string> paths;
  // Quotes after the result are not arguments. A line without a result leaves end at npos, so the
  // whole line is searched.
  std::size_t end = line.rfind(" = ");
  for (std::size_t open = line.find('"'); open != std::string::npos && open < end;
       open = line.find('"', open + 1)) {
    std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
      break;
    }
    paths.push_back(line.substr(open + 1, close - open - 1));
    // The next search must start after the closing quote, or that quote would be taken for an
    // opening one: rename("a", "b") gives a and b.
    open = close;
  }
  return paths;
}

// The first argument of a call that takes a descriptor first, or -1.
int firstDescriptor(const std::string& line) {
  std::size_t paren = line.find('(');
  char* end = nullptr;
  long fd = std::strtol(line.c_str() + paren + 1, &end, 10);
  // A number must have been read, and the argument must end right after it: close(3) gives 3,
  // while a quoted path reads no digits and 0x7f stops at the x, so both give -1.
  return end != line.c_str() + paren + 1 && (*end == ',' || *end == ')') ? static_cast<int>(fd)
                                                                         : -1;
}

// The descriptor a call works on: the first argument, or for a kernel copy its output, the
// third.
int workedOnDescriptor(const std::string& name, const std::string& line) {
  if (name != "copy_file_range") {
    return firstDescriptor(line);
  }
  std::size_t comma = line.find(',');
  // The third argument follows the second comma: copy_file_range(3, NULL, 4, NULL, 100, 0) gives
  // 4.
  comma = comma == std::string::npos ? comma : line.find(',', comma + 1);
  if (comma == std::string::npos) {
    return -1;
  }
  char* end = nullptr;
  long fd = std::strtol(line.c_str() + comma + 1, &end, 10);
  return end != line.c_str() + comma + 1 && *end == ',' ? static_cast<int>(fd) : -1;
}

// What the call returned, or -1.
long result(const std::string& line) {
  // strace pads short calls with spaces before the " = ".
  std::size_t equals = line.rfind(" = ");
  // The last " = " is taken because written data can contain one too. Reading stops at the first
  // non-digit, so "-1 ENOENT (...)" gives -1.
  return equals == std::string::npos ? -1 : std::strtol(line.c_str() + equals + 3, nullptr, 10);
}

bool relative(const std::string& path) {
  return !path.empty() && path[0] != '/';
}

// strace's option for an injection.
std::string injectOption(const Injection& injection) {
  std::string when =
      injection.when == kEveryCall ? std::string("1+") : std::to_string(injection.when);
  // With when 3 and alsoAt 7 this gives 3..7+4, which hits calls 3 and 7 and none between. An
  // alsoAt that is not later, such as the default 0, is ignored.
  if (injection.alsoAt > injection.when && injection.when != kEveryCall) {
    // From the first to the second, in one step.
    when += ".." + std::to_string(injection.alsoAt) + "+" +
            std::to_string(injection.alsoAt - injection.when);
  }
  return "inject=" + injection.syscall + ":" + injection.action + ":when=" + when;
}

}  // namespace

std::string straceUnavailable() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    return "strace is not installed (scripts/install-deps installs it)";
  }
  // An installed strace can still be refused, so a real trace of a trivial command is tried.
  if (std::system("strace -f -qq -o /dev/null -e trace=none true >/dev/null 2>&1") != 0) {
    return "strace cannot trace here: ptrace is not permitted";
  }
  return {};
}

bool isOneOf(const std::string& name, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<TracedCall> traceCalls(const std::filesystem::path& folder, const std::string& input,
                                   const std::vector<std::string>& syscalls, std::string* output,
                                   const RunOptions& base,
                                   const std::vector<Injection>& injections) {
  // Opens are always traced: they tell which file a descriptor stands for.
  std::string traced = "?open,?openat";
  for (const std::string& name : syscalls) {
    // The question mark makes strace pass over a name it does not know instead of refusing to
    // start.
    traced += ",?" + name;
  }
  for (const Injection& injection : injections) {
    traced += "," + injection.syscall;
  }
  // The log gets a folder of its own, so it does not turn up among the files the tool works on.
  ScratchFolder logFolder;
  const std::string log = (logFolder.path() / "calls").string();
  RunOptions options = base;
  options.wrapper = {"setarch", "-R", "strace", "-qq", "-o", log, "-e", "trace=" + traced};
  for (const Injection& injection : injections) {
    options.wrapper.insert(options.wrapper.end(), {"-e", injectOption(injection)});
  }
  options.wrapper.insert(options.wrapper.end(), {"-E", sanitizerOptions()});
  ToolRun run = runTool(folder, input, options);
  EXPECT_TRUE(run.exitedNormally) << "the run under strace was ended by signal " << run.signal;
  if (output != nullptr) {
    *output = run.output;
  }

  std::vector<TracedCall> calls;
  std::map<std::string, std::size_t> numbers;
  struct Descriptor {
    std::string file;
    std::string opened;
  };
  std::map<int, Descriptor> folderFiles;   // open descriptors of the folder's files
  std::map<int, std::string> openedPaths;  // every open descriptor's path
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t paren = line.find('(');
    // Signal and exit notes, such as "+++ exited with 0 +++", are not calls and must not be
    // counted.
    if (paren == std::string::npos || paren == 0 || line[0] == '-' || line[0] == '+') {
      continue;
    }
    TracedCall call;
    call.name = line.substr(0, paren);
    call.line = line;
    call.result = result(line);
    if (isOneOf(call.name, kOpenCalls) || isOneOf(call.name, kRenameCalls) ||
        isOneOf(call.name, kLinkCalls) || call.name == "unlink" || call.name == "unlinkat") {
      std::vector<std::string> paths = quotedPaths(line);
      call.file = !paths.empty() && relative(paths[0]) ? paths[0] : "";
      call.target = paths.size() > 1 && relative(paths[1]) ? paths[1] : "";
      call.path = paths.empty() ? "" : paths[0];
      // A failed open gives no descriptor, so it leaves both tables as they were.
      if (isOneOf(call.name, kOpenCalls) && call.result >= 0) {
        call.descriptor = static_cast<int>(call.result);
        call.opened = line;
        openedPaths[call.descriptor] = call.path;
        if (call.file.empty()) {
          // close is traced only when the caller names it, so an entry can outlive its descriptor.
          // If 3 was level.dat and is now an absolute path, the old entry would credit later
          // writes on 3 to level.dat.
          folderFiles.erase(call.descriptor);
        } else {
          folderFiles[call.descriptor] = {call.file, line};
        }
      }
    } else {
      const int descriptor = workedOnDescriptor(call.name, line);
      if (auto opened = openedPaths.find(descriptor); opened != openedPaths.end()) {
        call.path = opened->second;
        // The path is copied before the entry goes, so the close itself still tells what it
        // closed.
        if (call.name == "close") {
          openedPaths.erase(opened);
        }
      }
      if (auto found = folderFiles.find(descriptor); found != folderFiles.end()) {
        call.descriptor = found->first;
        call.file = found->second.file;
        call.opened = found->second.opened;
        if (call.name == "close") {
          folderFiles.erase(found);
        }
      }
    }
    // Counted before the filter below and for failed calls too, so the number can serve as an
    // injection's when. Each name has its own count: openat, write, openat get 1, 1, 2.
    call.number = ++numbers[call.name];
    if (isOneOf(call.name, syscalls)) {
      calls.push_back(std::move(call));
    }
  }
  return calls;
}

std::vector<std::string> straceInjecting(const std::string& syscall, std::size_t when,
                                         const std::string& action, bool followChildren) {
  return straceInjecting({{syscall, when, action}}, followChildren);
}

std::vector<std::string> straceInjecting(const std::vector<Injection>& injections,
                                         bool followChildren) {
  std::vector<std::string> command = {"setarch", "-R", "strace", "-D", "-qq", "-o", "/dev/null"};
  if (followChildren) {
    // Not with --seccomp-bpf, which would be faster: strace 6.1 then injects nothing.
    command.push_back("-f");
  }
  std::string traced;
  for (const Injection& injection : injections) {
    // Only the injected calls are traced, since the log is thrown away and no descriptor has to be
    // followed.
    traced += (traced.empty() ? "" : ",") + injection.syscall;
  }
  command.insert(command.end(), {"-e", "trace=" + traced});
  for (const Injection& injection : injections) {
    command.insert(command.end(), {"-e", injectOption(injection)});
  }
  command.insert(command.end(), {"-E", sanitizerOptions()});
  return command;
}
