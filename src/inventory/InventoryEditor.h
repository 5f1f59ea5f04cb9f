#pragma once

#include "worldfile/EditResult.h"

class Console;
class DatabasePlayer;
class LoadedWorld;

// Lists the slots and collects slot, name and count in cycles until the user is done, then
// writes every edit at once. Any refused answer ends the run with level.dat untouched. A
// failure to write the new world is returned once level.dat is as it was.
// player, when not null, is the player in the world's database: its record's slots are listed
// and edited instead (by their Slot bytes), and the record is written back into the database.
EditResult runInventoryEditor(Console& console, LoadedWorld& world, DatabasePlayer* player);
