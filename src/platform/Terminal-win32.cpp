// The Windows form of Terminal.h.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/Terminal.h"
#include "platform/Win32.h"

namespace platform {

void clearScreen() {
  // Only a real console is cleared, through the console's own calls: no shell, no child
  // process, and nothing at all written into a redirected output.
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!::GetConsoleScreenBufferInfo(out, &screen)) {
    return;
  }
  std::fflush(stdout);
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
  ::FillConsoleOutputAttribute(out, screen.wAttributes, cells, home, &done);
  ::SetConsoleCursorPosition(out, home);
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
