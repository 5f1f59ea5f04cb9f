// The POSIX form of SystemErrors.h.

#include <cstring>

#include "platform/SystemErrors.h"

namespace platform {

std::string describeSystemError(int error) {
  return std::strerror(error);
}

}  // namespace platform
