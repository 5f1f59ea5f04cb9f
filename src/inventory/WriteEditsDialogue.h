#pragma once

#include <string_view>

#include "worldfile/EditResult.h"

class Console;
class DatabasePlayer;
class LoadedWorld;
class NameTable;
struct PendingEdits;
struct RecordEdits;

// What a name gets in a world that names its items by the game's identifier of today, when the
// game no longer has its block or item.
inline constexpr std::string_view kNotInThisVersion =
    "That block or item is not in this version of the game, so nothing was changed. \n";

// The inventory editor's last dialogue, once the user is done: writes the pending edits (the
// count, block and item passes), puts the new world in place of level.dat, then tells the user:
// "DONE!", or that none of the chosen slots is in the world, which is left as it is. A failure
// is returned once the working files are gone and level.dat is as it was.
EditResult applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits);

// The same for the player in the world's database: the edits made to the record as one edit,
// the record written back once, then "DONE!" with the same texts. An edit the record cannot
// take (no inventory, a slot whose item is named the other way) is told, and nothing is
// written; a failed write is returned, with the database as it was.
EditResult applyRecordEdits(Console& console, DatabasePlayer& player, const NameTable& names,
                            const RecordEdits& edits);
