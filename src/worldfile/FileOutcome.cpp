/*
 * Turns a file failure into one line for the user: the problem picks the verb, and the platform
 * layer words the error number.
 */
#include "worldfile/FileOutcome.h"

#include "platform/Errors.h"

namespace {

std::string verbFor(FileFailure::Problem problem) {
  switch (problem) {
    case FileFailure::Problem::cannotOpen:
      return "open";
    case FileFailure::Problem::cannotCreate:
      return "create";
    case FileFailure::Problem::readFailed:
      return "read";
    case FileFailure::Problem::writeFailed:
      return "write";
    case FileFailure::Problem::cannotReplace:
      return "replace";
    case FileFailure::Problem::cannotRemove:
      return "remove";
    case FileFailure::Problem::cannotRename:
      return "rename";
    case FileFailure::Problem::cannotSync:
      return "sync";
    case FileFailure::Problem::cannotLock:
      return "lock";
  }
  // Reached only by a value outside the enum. With no default above, a compiler can warn when a
  // new problem has no verb.
  return {};
}

}  // namespace

std::string describe(const FileFailure& failure) {
  return "Could not " + verbFor(failure.problem) + " " + failure.fileName + ": " +
         platform::describeError(failure.error) + " \n";
}

std::string describe(const FileOutcome& outcome) {
  return outcome.ok() ? std::string() : describe(outcome.failure());
}
