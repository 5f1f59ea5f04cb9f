#include "platform/Errors.h"

#include "platform/SystemErrors.h"

namespace platform {

std::string describeError(int error) {
  switch (error) {
    case kNotARegularFile:
      return "it is not a regular file";
    case kTooManyWorkingFiles:
      return "too many working files";
    case kFolderInUse:
      return "another run of this tool is using it";
    case kNoKernelCopy:
      return "the system cannot copy these files itself";
    case kNoHardLinks:
      return "the drive has no second names for files";
    default:
      return describeSystemError(error);
  }
}

}  // namespace platform
