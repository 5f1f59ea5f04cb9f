#pragma once

#include <string>
#include <utility>

#include "platform/Result.h"

// What could not be done to which file, and the reason: an error number of the platform layer
// (platform/Errors.h), from the first call that failed. A file an operation made while it
// failed must not be used.
struct FileFailure {
  enum class Problem {
    cannotOpen,
    cannotCreate,
    readFailed,
    writeFailed,
    cannotReplace,
    cannotRemove,
    cannotRename,
    cannotSync,
    cannotLock,
  };

  FileFailure(Problem what, std::string file, int number)
      : problem(what), fileName(std::move(file)), error(number) {}

  Problem problem;
  std::string fileName;  // the file the problem is about
  int error;             // never 0
};

// No failed call reports an error number of 0.
inline bool isAFailure(const FileFailure& failure) {
  return failure.error != 0;
}

// A value made from files, or the failure that kept it from being made.
template <class T>
using FileResult = platform::Result<T, FileFailure>;

// How an operation on files went: fine, or its failure.
using FileOutcome = FileResult<void>;

// How the operation that gave result went, its value set aside.
template <class T>
FileOutcome outcomeOf(const FileResult<T>& result) {
  return result.ok() ? FileOutcome() : FileOutcome(result.failure());
}

// One line for the user, such as "Could not write levelhealth.dat: No space left on device \n".
std::string describe(const FileFailure& failure);
// The failure's line; nothing when the outcome is fine.
std::string describe(const FileOutcome& outcome);
