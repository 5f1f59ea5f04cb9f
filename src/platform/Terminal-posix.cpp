// The POSIX form of Terminal.h.

#include <cstdlib>

#include "platform/Terminal.h"

namespace platform {

void clearScreen() {
  // What "clear" prints or returns does not matter to the run.
  [[maybe_unused]] int ignored = std::system("clear");
}

bool hasWindowOfItsOwn() {
  // A terminal here stays open when the program in it ends.
  return false;
}

void useBinaryStandardStreams() {
  // POSIX streams carry bytes unchanged already.
}

}  // namespace platform
