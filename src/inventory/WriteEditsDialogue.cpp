/*
 * Finishes an inventory edit and tells the user how it ended, by two separate paths: applyEdits
 * works through level.dat and its working files, applyRecordEdits through the player's record in
 * the database. Both clear the screen first, and both return a failed write without printing a
 * message; an edit that finds nothing to change is explained and waits for a key.
 */
#include "inventory/WriteEditsDialogue.h"

#include "console/Console.h"
#include "inventory/InventoryPasses.h"
#include "inventory/RecordEdits.h"
#include "player/DatabasePlayer.h"

namespace {

// The screen says "DONE!" and invites the user to close the program: by then the world holds
// the edit.
void showDone(Console& console, bool inDatabase) {
  console.print(
      "DONE! \n"
      "Now, AFTER you close this program! \n"
      "Take the 'level.dat' file and replace it with your old one \n");
  if (inDatabase) {
    console.print(kCopyTheFolderBack);
  }
  console.pressAnyKeyThenEnter("to continue");
}

std::string_view refusalFor(SlotRefusal refusal) {
  // Without a default, a compiler that checks switches can point out a new refusal that has no
  // words; kBadIdentifier leaves the switch for the last return.
  switch (refusal) {
    case SlotRefusal::kNoInventory:
      return "The player's record has no inventory, so nothing was changed. \n";
    case SlotRefusal::kNoEntry:
      return "The player's record has no entry for the chosen slots, so nothing was changed. \n";
    case SlotRefusal::kOtherKind:
      return "The player's record names its items both by number and by name, so nothing was "
             "changed. \n";
    case SlotRefusal::kNoNamespace:
      return "The player's record has no name with a namespace for the new item's name, so "
             "nothing was changed. \n";
    case SlotRefusal::kBadIdentifier:
      break;
  }
  return kNotInThisVersion;
}

}  // namespace

EditResult applyEdits(Console& console, LoadedWorld& world, const PendingEdits& edits) {
  console.clearScreen();
  EditFiles edit(world, finishedInventoryFile(edits));
  EditResult written = writeInventoryEdits(edit, edits);
  if (!written.ok()) {
    return written.failure();
  }
  if (!written.value().worldReplaced) {
    // Removal comes before the pause, so it does not wait for the user's key; its outcome goes
    // back in the result.
    FileOutcome removed = edit.removeAll();
    console.print("level.dat has no entry for the chosen slots, so nothing was changed. \n");
    console.pressAnyKeyThenEnter("to continue");
    return worldUnchanged(removed);
  }
  showDone(console, false);
  // The world is already replaced, so the outcome of this removal cannot hold back "DONE!".
  return worldReplaced(edit.removeAll(), written.value().unsyncedFolder);
}

EditResult applyRecordEdits(Console& console, DatabasePlayer& player, const NameTable& names,
                            const RecordEdits& edits) {
  console.clearScreen();
  // A refusal returns before writeBack, so the database is not touched.
  if (SlotEdit edited = editRecord(player.record(), names, edits); !edited.ok()) {
    console.print(refusalFor(edited.failure()));
    console.pressAnyKeyThenEnter("to continue");
    return worldUnchanged();
  }
  if (FileOutcome written = player.writeBack(); !written.ok()) {
    return written.failure();
  }
  showDone(console, true);
  return worldReplaced();
}
