/*
 * Picks the words for an error number: the tool's own negative codes are answered here, and any
 * other number is passed to describeSystemError. The phrases have no capital or full stop, so they
 * can end a longer message.
 */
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
    case kOpenInAnotherProgram:
      return "it is open in another program";
    case kChecksumMismatch:
      return "a checksum does not match";
    case kUnknownCompression:
      return "it uses a compression this tool does not know";
    case kCompressionNotBuiltIn:
      return "it uses a compression this build of the tool cannot read";
    case kNotADatabase:
      return "it is not a database this tool can read";
    case kDatabaseInUse:
      return "another program is using it";
    // For example, -7 is answered above, while ENOENT, or -1005 for Windows code 5, comes here.
    default:
      return describeSystemError(error);
  }
}

}  // namespace platform
