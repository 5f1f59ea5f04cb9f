#pragma once

#include <string>

namespace platform {

// The words of the system's own error numbers; describeError (Errors.h) adds the tool's own.
// One form per system: SystemErrors-posix.cpp, SystemErrors-win32.cpp, SystemErrors-web.cpp.
std::string describeSystemError(int error);

}  // namespace platform
