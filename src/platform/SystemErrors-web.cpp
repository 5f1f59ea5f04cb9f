// The web page's form of SystemErrors.h: the words of Emscripten's C library.

#include <cstring>

#include "platform/SystemErrors.h"

namespace platform {

std::string describeSystemError(int error) {
  return std::strerror(error);
}

}  // namespace platform
