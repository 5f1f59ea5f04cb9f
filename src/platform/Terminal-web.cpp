// The web page's form of Terminal.h. The page holds the terminal (xterm.js): clearing the
// screen writes its clear sequence, and standard input is the stream of lines typed there.

#include <emscripten.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

#include "platform/Terminal.h"

namespace platform {

namespace {

// Waits for the page to hand over typed input: up to capacity bytes into buffer, at least one
// unless input has ended, which returns 0. Asyncify suspends the whole C++ stack meanwhile, so
// the tool reads as if from a blocking terminal.
EM_ASYNC_JS(int, waitForTypedInput, (char* buffer, int capacity), {
  const bytes = await Module.zorvReadInput(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Standard input as the page's line discipline delivers it: whole lines, once Enter is
// pressed, and the end of input at Ctrl-D.
class TypedInput : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() == egptr()) {
      int got = waitForTypedInput(buffer_, static_cast<int>(sizeof buffer_));
      if (got <= 0) {
        return traits_type::eof();
      }
      setg(buffer_, buffer_, buffer_ + got);
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[4096];
};

}  // namespace

void clearScreen() {
  // Home, erase the screen, erase the scrollback: what "clear" prints for an xterm.
  std::fputs("\x1b[H\x1b[2J\x1b[3J", stdout);
  std::fflush(stdout);
}

// The page stays open when a run ends, with its files listed.
bool hasWindowOfItsOwn() {
  return false;
}

// Emscripten's own standard input would ask with the browser's prompt dialog: standard input
// reads what is typed in the page instead. Output reaches the page a byte at a time, unchanged.
void useBinaryStandardStreams() {
  static TypedInput typed;
  std::cin.rdbuf(&typed);
}

}  // namespace platform
