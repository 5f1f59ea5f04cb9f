#pragma once

class Console;
struct FileOutcome;
struct PendingEdits;

// Writes the pending counts, blocks and items in three chained copies of level.dat and puts
// the last one in place of level.dat. A failure is returned once the working files are gone
// and level.dat is as it was.
FileOutcome applyEdits(Console& console, const PendingEdits& edits);
