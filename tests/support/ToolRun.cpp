#include "ToolRun.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned kHangSeconds = 60;

void writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written <= 0) {
      return;  // the tool stopped reading; what it did with the rest is the test's concern
    }
    done += static_cast<std::size_t>(written);
  }
}

std::string readAll(int fd) {
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return data;
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

[[noreturn]] void becomeTool(const std::filesystem::path& folder, int inputFd, int outputFd,
                             int errorFd, const RunOptions& options) {
  ::dup2(inputFd, STDIN_FILENO);
  ::dup2(outputFd, STDOUT_FILENO);
  if (errorFd >= 0) {
    ::dup2(errorFd, STDERR_FILENO);
  }
  if (::chdir(folder.c_str()) != 0) {
    ::_exit(126);
  }
  ::setenv("TERM", "dumb", 1);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(options.user->gid) != 0 ||
                       ::setuid(options.user->uid) != 0)) {
    ::_exit(126);
  }
  if (options.fileSizeLimit) {
    ::signal(SIGXFSZ, SIG_IGN);  // stays ignored in the tool, so writes fail with EFBIG
    rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ::alarm(kHangSeconds);
  std::string path = options.program ? options.program->string() : toolPath().string();
  std::vector<std::string> wrapper = options.wrapper;
  for (const std::string& word : options.program ? std::vector<std::string>() : toolWrapper()) {
    wrapper.push_back(word);
  }
  std::vector<char*> arguments;
  for (const std::string& argument : wrapper) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(path.data());
  for (const std::string& argument : options.arguments) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  if (wrapper.empty()) {
    ::execv(path.c_str(), arguments.data());
  } else {
    ::execvp(arguments[0], arguments.data());
  }
  ::_exit(127);
}

}  // namespace

std::filesystem::path toolPath() {
  const char* fromEnvironment = std::getenv("ZORV_TEST_TOOL");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return fromEnvironment;
  }
  return ZORV_TOOL_PATH;
}

namespace {

pid_t startToolWithErrors(const std::filesystem::path& folder, int inputFd, int outputFd,
                          int errorFd, const RunOptions& options) {
  pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (child == 0) {
    becomeTool(folder, inputFd, outputFd, errorFd, options);
  }
  return child;
}

}  // namespace

int startTool(const std::filesystem::path& folder, int inputFd, int outputFd,
              const RunOptions& options) {
  return startToolWithErrors(folder, inputFd, outputFd, -1, options);
}

std::vector<std::string> toolWrapper() {
  const char* fromEnvironment = std::getenv("ZORV_TEST_WRAPPER");
  std::istringstream words(fromEnvironment != nullptr ? fromEnvironment : ZORV_TOOL_WRAPPER);
  std::vector<std::string> wrapper;
  for (std::string word; words >> word;) {
    wrapper.push_back(word);
  }
  return wrapper;
}

bool toolReadsZstd() {
  const char* fromEnvironment = std::getenv("ZORV_TEST_TOOL_READS_ZSTD");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return std::string(fromEnvironment) != "0";
  }
  return ZORV_TOOL_READS_ZSTD != 0;
}

std::string fileSizeLimitReason() {
  for (const std::string& word : toolWrapper()) {
    if (word.find("wine") != std::string::npos) {
      return "Input/output error";
    }
  }
  return "File too large";
}

namespace {

ToolRun runToolOnce(const std::filesystem::path& folder, const std::string& input,
                    const RunOptions& options) {
  int toTool[2];
  int fromTool[2];
  if (::pipe2(toTool, O_CLOEXEC) != 0 || ::pipe2(fromTool, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes");
  }
  // Standard error goes to a file of its own: a second pipe could fill while the first is read.
  int errors = -1;
  if (options.captureErrors) {
    char name[] = "/tmp/zorv-errors-XXXXXX";
    errors = ::mkstemp(name);
    if (errors < 0) {
      throw std::runtime_error("cannot make a file for standard error");
    }
    ::unlink(name);
  }
  pid_t child = startToolWithErrors(folder, toTool[0], fromTool[1], errors, options);
  ::close(toTool[0]);
  ::close(fromTool[1]);
  // A closed pipe must not kill the test when the tool ends before reading all its input.
  ::signal(SIGPIPE, SIG_IGN);
  writeAll(toTool[1], input);
  ::close(toTool[1]);
  ToolRun run;
  run.output = readAll(fromTool[0]);
  ::close(fromTool[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (errors >= 0) {
    ::lseek(errors, 0, SEEK_SET);
    run.errors = readAll(errors);
    ::close(errors);
  }
  run.exitedNormally = WIFEXITED(status);
  run.exitStatus = run.exitedNormally ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

// The Windows build holds level.dat.lock while it runs, and the system removes it as the
// process ends. Under wine the wine server does that a moment after the process has ended, so a
// test that looked at the folder at once could still find it there.
void waitForTheLockToGo(const std::filesystem::path& folder) {
  for (int tries = 0; tries < 50 && std::filesystem::exists(folder / "level.dat.lock"); ++tries) {
    ::usleep(20000);
  }
}

}  // namespace

ToolRun runTool(const std::filesystem::path& folder, const std::string& input,
                const RunOptions& options) {
  ToolRun run = runToolOnce(folder, input, options);
  // The tool prints its start screen before it touches a file, so it never ends without a byte
  // of output. Status 1 without one is the wrapper (wine, now and then, on a busy machine)
  // failing to start it, and the folder is as it was: that run is tried once more.
  if (!toolWrapper().empty() && run.exitedNormally && run.exitStatus == 1 && run.output.empty()) {
    std::fprintf(stderr, "the wrapper did not start the tool; trying once more\n");
    run = runToolOnce(folder, input, options);
  }
  if (!toolWrapper().empty()) {
    waitForTheLockToGo(folder);
  }
  return run;
}
