#pragma once

class Console;
struct PendingEdits;

// Writes the pending counts, blocks and items in three chained copies of level.dat and puts
// the last one in place of level.dat.
void applyEdits(Console& console, const PendingEdits& edits);
