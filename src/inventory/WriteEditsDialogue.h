#pragma once

#include "worldfile/EditResult.h"

class Console;
class LoadedWorld;
struct PendingEdits;

// The inventory editor's last dialogue, once the user is done: writes the pending edits (the
// count, block and item passes), puts the new world in place of level.dat, then tells the user:
// "DONE!", or that none of the chosen slots is in the world, which is left as it is. A failure
// is returned once the working files are gone and level.dat is as it was.
EditResult applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits);
