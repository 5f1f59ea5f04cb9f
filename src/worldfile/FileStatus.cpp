/*
 * Words a status as one line for the user, chosen by its problem; a status without a problem gives
 * an empty string.
 */
#include "worldfile/FileStatus.h"

std::string describe(const FileStatus& status) {
  switch (status.problem) {
    case FileStatus::Problem::none:
      return {};
    case FileStatus::Problem::cannotOpen:
      return "Could not open " + status.fileName + "! \n";
    case FileStatus::Problem::cannotCreate:
      return "Could not create " + status.fileName + "! \n";
    case FileStatus::Problem::readFailed:
      return "Could not read all of " + status.fileName + "! \n";
    case FileStatus::Problem::writeFailed:
      return "Could not write " + status.fileName + "! Is the disk full? \n";
    case FileStatus::Problem::cannotReplace:
      return "Could not replace " + status.fileName + "! \n";
  }
  // Each enumerator returns above, so only a value outside the enum gets here.
  return {};
}
