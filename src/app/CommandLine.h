#pragma once

#include <iosfwd>

// The tool's only options. --help (or -h), --version and --names print their text and end the
// run before the dialogue starts, without clearing the screen or touching a file; the first of
// them on the command line wins. Every other argument is ignored.
//
// Returns true when it printed something: the run is then over.
bool answerCommandLine(int argc, const char* const argv[], std::ostream& out);
