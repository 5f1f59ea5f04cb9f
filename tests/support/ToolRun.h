#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What one run of the real executable printed and how it ended.
struct ToolRun {
  std::string output;
  std::string errors;  // its standard error, when RunOptions::captureErrors
  bool exitedNormally = false;
  int exitStatus = -1;  // when it exited normally
  int signal = 0;       // when a signal ended it
};

struct RunOptions {
  // Largest file the run may write, in bytes; writes past it fail instead of killing the run.
  std::optional<std::uint64_t> fileSizeLimit;
  // Runs the tool under another program, such as strace: this command and its arguments, then
  // toolWrapper(), then the tool's path. The command is looked up in PATH. Empty: the tool runs
  // by itself, or under toolWrapper() alone.
  std::vector<std::string> wrapper;
  // The tool's own arguments, after its path.
  std::vector<std::string> arguments;
  // Runs this program of the tests in place of the tool, and without toolWrapper(): a native
  // helper that drives part of the tool's code, such as the database writer.
  std::optional<std::filesystem::path> program;
  // Environment variables set (or, with no value, unset) for the run, after TERM=dumb.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Standard error goes into ToolRun::errors instead of the test's own.
  bool captureErrors = false;
  // Runs the tool as this user and group, without supplementary groups: for a test run as root
  // that needs the tool to be an ordinary user.
  struct User {
    unsigned uid;
    unsigned gid;
  };
  std::optional<User> user;
};

// Runs the tool in folder with input as its whole standard input and TERM=dumb (unless the
// options say otherwise), so a clear prints nothing and the output can be compared byte for
// byte. A run that hangs is killed.
ToolRun runTool(const std::filesystem::path& folder, const std::string& input,
                const RunOptions& options = {});

// Starts the tool in folder with the given descriptors as its standard input and output, as
// runTool does, and returns its process id.
int startTool(const std::filesystem::path& folder, int inputFd, int outputFd,
              const RunOptions& options = {});

// The executable under test: $ZORV_TEST_TOOL, else the CMake cache variable ZORV_TEST_TOOL, else
// the tool of this build.
std::filesystem::path toolPath();

// What every run of the tool runs under, such as wine for a Windows build: the words of
// $ZORV_TEST_WRAPPER when it is set, else of the CMake cache variable ZORV_TEST_WRAPPER.
// Usually empty.
std::vector<std::string> toolWrapper();

// Whether the executable under test reads the zstd blocks of a world's database, which a build
// without libzstd (the Windows one) does not: $ZORV_TEST_TOOL_READS_ZSTD ("1" or "0") when it is
// set, else the CMake cache variable ZORV_TEST_TOOL_READS_ZSTD, else whether this build's does.
bool toolReadsZstd();

// The system's words for a write past the file-size limit of RunOptions. Under wine the
// Windows build is told of a general failure (ERROR_GEN_FAILURE, an I/O error), not of a file
// too large: Windows itself has no such limit, and wine reports it as best it can.
std::string fileSizeLimitReason();
