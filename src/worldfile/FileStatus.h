#pragma once

#include <string>
#include <utility>

// How a whole-file operation went. Anything but ok means the output must not be used.
struct FileStatus {
  enum class Problem { none, cannotOpen, cannotCreate, readFailed, writeFailed, cannotReplace };

  Problem problem = Problem::none;
  std::string fileName;  // the file the problem is about

  static FileStatus ok() { return {}; }
  static FileStatus failure(Problem problem, std::string fileName) {
    return {problem, std::move(fileName)};
  }
  bool isOk() const { return problem == Problem::none; }
};

// One line for the user, ending in " \n" like every line of the tool.
std::string describe(const FileStatus& status);
