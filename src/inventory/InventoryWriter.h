#pragma once

class Console;
class LoadedWorld;
struct FileOutcome;
struct PendingEdits;

// Writes the pending counts, blocks and items in three chained copies of level.dat and puts
// the last one in place of level.dat. When none of the chosen slots is in the world, level.dat
// is left as it is and the user told so. A failure is returned once the working files are
// gone and level.dat is as it was.
FileOutcome applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits);
