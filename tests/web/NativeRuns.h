#pragma once

#include <string>
#include <vector>

#include "ScratchFolder.h"

// The native tool's runs for the web page's browser tests (zorv-export-dialogues,
// zorv-export-worlds): one run on a pseudo-terminal, its output cut at every clearing of the
// screen, and the bytes of it all as base64 in JSON.
namespace native {

std::string base64(const std::string& bytes);
std::string asText(const Bytes& bytes);
// A JSON string of printable ASCII text, such as a name or a reason.
std::string quoted(const std::string& text);

// Says why on standard error, with the program's name, and exits with status 1.
[[noreturn]] void fail(const std::string& why);

// Writes file as JSON: the fields that come first (each a line of "name": value, with its comma),
// then the rows, a JSON value each, as the array of the field arrayName; fails the program when
// the file cannot be written.
void writeJsonRows(const std::string& file, const std::string& fields, const std::string& arrayName,
                   const std::vector<std::string>& rows);

// One run of the native tool in folder, its standard input the whole of input, and its output
// on a terminal (TERM=xterm), so that the clearings of the screen are in it.
std::string runOnTerminal(const ScratchFolder& folder, const std::string& input);

// The output cut at each clearing of the screen: what each screen showed.
std::vector<std::string> screensOf(const std::string& output);
// The screens together again, without the clearings.
std::string joined(const std::vector<std::string>& screens);

}  // namespace native
