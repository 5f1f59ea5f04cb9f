#pragma once

#include <string>
#include <string_view>

// Bytes from a world, such as a key of its database or an item's name in a record, as text the
// terminal shows as it is: every byte outside 0x20..0x7E is shown as '?', so that an escape or a
// carriage return in a world never reaches the terminal as a control.
std::string printable(std::string_view bytes);
