#pragma once

#include "worldfile/EditResult.h"

class Console;
class LoadedWorld;

// Each asks for one value, writes it as the value of every whole tag of its field, puts the
// result in place of level.dat and returns; the run ends after either. A world without the tag is
// left as it is, and the user told so. A failure to read or write a file is returned, once the
// edit's working files are gone and level.dat is as it was.
EditResult editHealth(Console& console, LoadedWorld& world);
EditResult editGameMode(Console& console, LoadedWorld& world);
