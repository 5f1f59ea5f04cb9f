// The POSIX form of Terminal.h. The screen is cleared through terminfo, by writing the
// terminal's own sequence: no shell and no child process.

#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Terminal.h"

namespace platform {

namespace {

// The sequence that clears this terminal, or nothing when standard output is no terminal, TERM
// is unset or names a terminal terminfo does not know or that cannot clear ("dumb"). Decided
// once: the terminal does not change during a run.
std::string clearSequence() {
  if (::isatty(STDOUT_FILENO) == 0) {
    return {};
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") {
    return {};
  }
  // With a place for the error, setupterm reports it there instead of on stderr.
  int error = 0;
  if (::setupterm(nullptr, STDOUT_FILENO, &error) != 0) {  // 0 is OK, -1 ERR
    return {};
  }
  char name[] = "clear";
  const char* clear = ::tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability, and null for one the terminal
  // does not have.
  if (clear == nullptr || clear == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  // Padding ($<5>, say) is for terminals that need time; tputs turns it into what they need.
  static std::string sequence;
  sequence.clear();
  ::tputs(clear, 1, [](int c) {
    sequence.push_back(static_cast<char>(c));
    return c;
  });
  return sequence;
}

}  // namespace

void clearScreen() {
  static const std::string sequence = clearSequence();
  for (std::string_view rest = sequence; !rest.empty();) {
    ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written <= 0) {
      return;  // a screen that can't be cleared does not matter to the run
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool hasWindowOfItsOwn() {
  // A terminal here stays open when the program in it ends.
  return false;
}

void useBinaryStandardStreams() {
  // POSIX streams carry bytes unchanged already.
}

}  // namespace platform
