#pragma once

#include <iosfwd>

class NameTable;

// The names a player can type into the inventory editor, as --names prints them and names.txt
// holds them: one line per named id in ascending order, "<id> block <name>" or
// "<id> item <name>", then " (<identifier>)", the game's identifier today of that block or item,
// where it still has one. An item whose name also names a block can't be chosen by that name,
// since typing it gives the block; its line ends with " (typing it gives the block)".
void printNamesList(const NameTable& table, std::ostream& out);
