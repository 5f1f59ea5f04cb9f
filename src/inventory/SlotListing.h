#pragma once

class Console;
class NameTable;

// Lists every inventory slot of level.dat, as loaded, with the name of what it holds.
void listSlots(Console& console, const NameTable& names);
