#include "inventory/WriteEditsDialogue.h"

#include "console/Console.h"
#include "inventory/InventoryPasses.h"

EditResult applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits) {
  console.clearScreen();
  EditFiles edit(world, finishedInventoryFile(edits));
  EditResult written = writeInventoryEdits(edit, edits);
  if (written.kind == EditResult::Kind::failed) {
    return written;
  }
  if (written.kind == EditResult::Kind::unchanged) {
    FileOutcome removed = edit.removeAll();
    console.print("level.dat has no entry for the chosen slots, so nothing was changed. \n");
    console.pressAnyKeyThenEnter("to continue");
    return EditResult::unchanged(removed);
  }
  // The screen says "DONE!" and invites the user to close the program: by then level.dat is
  // the new world.
  console.print(
      "DONE! \n"
      "Now, AFTER you close this program! \n"
      "Take the 'level.dat' file and replace it with your old one \n");
  console.pressAnyKeyThenEnter("to continue");
  return EditResult::replaced(edit.removeAll(), edit.unsyncedFolder());
}
