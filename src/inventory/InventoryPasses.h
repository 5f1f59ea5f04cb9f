#pragma once

#include <string>

#include "worldfile/EditFiles.h"
#include "worldfile/EditResult.h"

struct PendingEdits;

// The working file that will hold the new world: the last one a pass writes with slots to
// change. The passes after it leave its bytes as they are, so their files are hard links to
// it where the file system has them, and it is the one synced to the disk.
const std::string& finishedInventoryFile(const PendingEdits& edits);

// Writes the pending counts, blocks and items in three chained copies of level.dat (into
// level.dat.countfinder, level.dat.USETHISONEMAN and level.dat.backup), each into the chosen
// slot's own entry, the count pass also Damage 0 for each slot that gets a new block or item,
// and puts the finished one in place of level.dat: replaced, unchanged when none of the chosen
// slots is in the world, or the failure that left level.dat as it was. The working files stay
// until the caller removes them, or the edit goes.
EditResult writeInventoryEdits(EditFiles& edit, const PendingEdits& edits);
