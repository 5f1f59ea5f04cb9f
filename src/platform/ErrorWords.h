#pragma once

#include <string>

namespace platform {

// glibc's words for the errno values the tool can meet, for the forms whose own C library words
// them otherwise (msvcrt, Emscripten's musl): a message then reads the same on every system.
// "Unknown error N" for any other number.
std::string glibcWordsFor(int error);

}  // namespace platform
