#pragma once

#include "worldfile/EditResult.h"

class Console;
class DatabasePlayer;
class LoadedWorld;

// Each asks for one value, writes it as the value of every whole tag of its field, puts the
// result in place of level.dat and returns; the run ends after either. A world without the tag is
// left as it is, and the user told so. A failure to read or write a file is returned, once the
// edit's working files are gone and level.dat is as it was.
//
// player, when not null, is the player in the world's database: the health is then the
// player's record's, and the game mode both level.dat's and the player's own where the player
// has one. The record is written back before level.dat is replaced.
EditResult editHealth(Console& console, LoadedWorld& world, DatabasePlayer* player);
EditResult editGameMode(Console& console, LoadedWorld& world, DatabasePlayer* player);
