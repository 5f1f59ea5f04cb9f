// The web page's form of SystemErrors.h: glibc's words, as on Linux, rather than those of
// Emscripten's C library, so that the page tells a failure as the Linux build does.

#include "platform/ErrorWords.h"
#include "platform/SystemErrors.h"

namespace platform {

std::string describeSystemError(int error) {
  return glibcWordsFor(error);
}

}  // namespace platform
