#pragma once

#include <map>
#include <string>
#include <string_view>

// The game's block and item names, written out for the tests apart from the tool's name table.

// The 204 ids that have a name, and their names.
std::map<int, std::string> namesById();

// The ids whose block or item today's game still has, and its identifier there (without a
// namespace).
std::map<int, std::string> identifiersById();

// The eight names that stand for a block and for an item.
struct SharedName {
  std::string_view name;
  int blockId;
  int itemId;
};

inline constexpr SharedName kSharedNames[] = {
    {"Bed", 26, 355},  {"Seeds", 59, 295},     {"WoodenDoor", 64, 324}, {"IronDoor", 71, 330},
    {"Clay", 82, 337}, {"SugarCane", 83, 338}, {"Melon", 103, 360},     {"NetherBrick", 112, 405},
};

// The names list a player reads (--names, names.txt): one line per named id in ascending order,
// "<id> block <name>" for ids below 256 and "<id> item <name>" above, then " (<identifier>)"
// where there is one, an item line of a shared name ending with " (typing it gives the block)".
std::string expectedNamesList();
