#pragma once

class Console;
class NameTable;

// Lists every inventory slot of level.dat as it is now, with the name of what it holds. A file
// that can't be read is told, and the dialogue goes on.
void listSlots(Console& console, const NameTable& names);
