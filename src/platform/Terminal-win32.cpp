// The Windows form of Terminal.h.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Terminal.h"

namespace platform {

void clearScreen() {
  // Only a real console is cleared: into a redirected output "cls" would write a form feed.
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return;
  }
  std::fflush(stdout);
  [[maybe_unused]] int ignored = std::system("cls");
}

bool hasWindowOfItsOwn() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return false;
  }
  // A terminal's shell shares its console with the tool; a double-click gives the tool one
  // that nobody else is attached to.
  DWORD attached[2];
  return ::GetConsoleProcessList(attached, 2) == 1;
}

void useBinaryStandardStreams() {
  // Text mode would turn "\n" into "\r\n" on output and end the input at a Ctrl-Z byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
