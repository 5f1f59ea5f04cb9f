#pragma once

// The terminal and the process around the tool. One form per system: Terminal-posix.cpp,
// Terminal-win32.cpp and Terminal-web.cpp mirror each other function for function.
namespace platform {

// Clears the terminal's screen, where standard output is one.
void clearScreen();

// True when the tool has a console window to itself, one that closes the moment the tool ends:
// on Windows, when it was started by a double-click rather than from a terminal.
bool hasWindowOfItsOwn();

// Standard input and output carry bytes unchanged, on every system.
void useBinaryStandardStreams();

}  // namespace platform
