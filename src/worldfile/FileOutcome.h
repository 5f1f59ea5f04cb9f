#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// How an operation on a file went: fine, or what could not be done to which file and the
// reason (an error number of the platform layer, platform/Errors.h). Anything but ok means the
// file it made must not be used.
struct FileOutcome {
  enum class Problem {
    none,
    cannotOpen,
    cannotCreate,
    readFailed,
    writeFailed,
    cannotReplace,
    cannotRemove,
    cannotLock,
  };

  Problem problem = Problem::none;
  std::string fileName;  // the file the problem is about
  int error = 0;         // the error number at the first failed call

  static FileOutcome ok() { return {}; }
  static FileOutcome failure(Problem problem, std::string fileName, int error) {
    assert(problem != Problem::none && error != 0);
    return {problem, std::move(fileName), error};
  }
  bool isOk() const { return problem == Problem::none; }
};

// One line for the user, such as "Could not write levelhealth.dat: No space left on device \n".
std::string describe(const FileOutcome& outcome);

// A value, or the failure that kept it from being made: never both, so a stream that did not
// open cannot be used by mistake.
template <class T>
class OrFailure {
 public:
  OrFailure(T value) : value_(std::move(value)) {}
  OrFailure(FileOutcome failure) : failure_(std::move(failure)) { assert(!failure_.isOk()); }

  bool ok() const { return value_.has_value(); }
  T& value() {
    assert(ok());
    return *value_;
  }
  const T& value() const {
    assert(ok());
    return *value_;
  }
  const FileOutcome& failure() const {
    assert(!ok());
    return failure_;
  }

 private:
  std::optional<T> value_;
  FileOutcome failure_;
};
