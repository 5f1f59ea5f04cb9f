#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What one run of the real executable printed and how it ended.
struct ToolRun {
  std::string output;
  bool exitedNormally = false;
  int exitStatus = -1;  // when it exited normally
  int signal = 0;       // when a signal ended it
};

struct RunOptions {
  // Largest file the run may write, in bytes; writes past it fail instead of killing the run.
  std::optional<std::uint64_t> fileSizeLimit;
  // Runs the tool under another program, such as strace: this command and its arguments, then
  // the tool's path. The command is looked up in PATH. Empty: the tool runs by itself.
  std::vector<std::string> wrapper;
  // The tool's own arguments, after its path.
  std::vector<std::string> arguments;
};

// Runs the tool in folder with input as its whole standard input and TERM=dumb, so "clear"
// prints nothing and the output can be compared byte for byte. A run that hangs is killed.
ToolRun runTool(const std::filesystem::path& folder, const std::string& input,
                const RunOptions& options = {});

// Starts the tool in folder with the given descriptors as its standard input and output, as
// runTool does, and returns its process id.
int startTool(const std::filesystem::path& folder, int inputFd, int outputFd,
              const RunOptions& options = {});

// The executable under test.
std::filesystem::path toolPath();
