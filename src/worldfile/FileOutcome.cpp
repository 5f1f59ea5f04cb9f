#include "worldfile/FileOutcome.h"

#include "platform/Errors.h"

namespace {

std::string verbFor(FileOutcome::Problem problem) {
  switch (problem) {
    case FileOutcome::Problem::none:
      break;
    case FileOutcome::Problem::cannotOpen:
      return "open";
    case FileOutcome::Problem::cannotCreate:
      return "create";
    case FileOutcome::Problem::readFailed:
      return "read";
    case FileOutcome::Problem::writeFailed:
      return "write";
    case FileOutcome::Problem::cannotReplace:
      return "replace";
    case FileOutcome::Problem::cannotRemove:
      return "remove";
    case FileOutcome::Problem::cannotLock:
      return "lock";
  }
  return {};
}

}  // namespace

std::string describe(const FileOutcome& outcome) {
  if (outcome.isOk()) {
    return {};
  }
  return "Could not " + verbFor(outcome.problem) + " " + outcome.fileName + ": " +
         platform::describeError(outcome.error) + " \n";
}
