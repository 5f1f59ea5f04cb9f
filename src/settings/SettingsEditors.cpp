#include "settings/SettingsEditors.h"

#include <string>

#include "console/Console.h"
#include "player/DatabasePlayer.h"
#include "settings/SettingWriter.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"

namespace {

constexpr int kMaxHalfHearts = 255;

void refuse(Console& console, std::string_view message) {
  console.clearScreen();
  console.print(message);
  console.pressAnyKeyThenEnter("to continue");
}

// Writes the setting; when the world has nothing to change, says so.
EditResult writeAndTell(Console& console, EditFiles& edit, const std::string& workingFile,
                        const TagField& field, int value) {
  EditResult written = writeSetting(edit, workingFile, field, value);
  if (leftTheWorldUnchanged(written)) {
    refuse(console,
           "level.dat has no " + std::string(field.name) + " value, so nothing was changed. \n");
  }
  return written;
}

// The health of a player in the world's database: the record's, written back as a new log.
EditResult writeRecordHealth(Console& console, DatabasePlayer& player, int halfHearts) {
  if (!player.record().setHealth(static_cast<float>(halfHearts))) {
    refuse(console, "The player's record has no health value, so nothing was changed. \n");
    return worldUnchanged();
  }
  if (FileOutcome written = player.writeBack(); !written.ok()) {
    return written.failure();
  }
  return worldReplaced();
}

// The player's own game mode, where it has one (0 or 1; 5 follows level.dat), then level.dat's:
// the record goes first, and level.dat is replaced only once its new world is whole.
EditResult writeBothModes(Console& console, EditFiles& edit, DatabasePlayer& player, int mode) {
  FileResult<std::uint64_t> rewritten =
      rewriteAfterTag(edit, files::kWorld, files::kGameTypeEdit, tags::kGameType, mode);
  if (!rewritten.ok()) {
    return rewritten.failure();
  }
  const bool recordChanges = player.record().setPlayerGameMode(mode);
  if (rewritten.value() == 0 && !recordChanges) {
    FileOutcome removed = edit.removeAll();
    refuse(console, "level.dat has no GameType value, so nothing was changed. \n");
    return worldUnchanged(removed);
  }
  if (recordChanges) {
    if (FileOutcome written = player.writeBack(); !written.ok()) {
      // The record's failure is the one told; the edit's files go with it either way.
      (void)edit.removeAll();
      return written.failure();
    }
  }
  if (rewritten.value() == 0) {
    return worldReplaced();
  }
  FileResult<EditFiles::ReplacedWorld> replaced = edit.replaceWorld();
  if (!replaced.ok()) {
    return recordChanges ? worldReplaced(replaced.failure()) : EditResult(replaced.failure());
  }
  return worldReplaced({}, replaced.value().folderSync);
}

void showHealthDone(Console& console, bool inDatabase) {
  console.clearScreen();
  console.print(
      "DONE! \n"
      "Now close this program and re-open it to inventory edit! \n"
      "Press any key to close the program \n");
  if (inDatabase) {
    console.print(kCopyTheFolderBack);
  }
  console.pressAnyKeyThenEnter("to continue");
}

}  // namespace

// "DONE!" is shown only once level.dat is the new world. The two editors then remove their
// working files at different moments on purpose, as the tool always has: levelhealth.dat stays
// until the last pause is over, level.dat.gametypechanger goes as soon as it has replaced
// level.dat.

EditResult editHealth(Console& console, LoadedWorld& world, DatabasePlayer* player) {
  console.clearScreen();
  console.print("Enter how many half hearts do you want? Max is 255\n");
  console.print("\n");
  console.print("Example: 20 half hearts = 10 full hearts \n");
  int halfHearts = console.readNumber();
  if (halfHearts > kMaxHalfHearts) {
    refuse(console, "That is too many half hearts! Max is 255! \n");
    return worldUnchanged();
  }
  if (halfHearts < 0) {
    refuse(console, "You can't have less than 0 half hearts! \n");
    return worldUnchanged();
  }

  if (player) {
    EditResult written = writeRecordHealth(console, *player, halfHearts);
    if (replacedTheWorld(written)) {
      showHealthDone(console, true);
    }
    return written;
  }
  EditFiles edit(world, files::kHealthEdit);
  EditResult written = writeAndTell(console, edit, files::kHealthEdit, tags::kHealth, halfHearts);
  if (!replacedTheWorld(written)) {
    return written;
  }
  showHealthDone(console, false);
  FileOutcome removed = edit.remove(files::kHealthEdit);
  const FileOutcome later = written.value().later.ok() ? removed : written.value().later;
  return worldReplaced(later, written.value().unsyncedFolder);
}

EditResult editGameMode(Console& console, LoadedWorld& world, DatabasePlayer* player) {
  console.clearScreen();
  console.print("What would you like to change it to? Type creative or survival \n");
  const std::string answer = console.readWord();
  // Only the two answers asked for: a typo must not switch a creative world to survival.
  if (answer != "creative" && answer != "survival") {
    console.print("That is not creative or survival, so nothing was changed. \n");
    console.pressAnyKeyThenEnter("to continue");
    return worldUnchanged();
  }
  const int mode = answer == "creative" ? 1 : 0;

  EditFiles edit(world, files::kGameTypeEdit);
  EditResult written =
      player ? writeBothModes(console, edit, *player, mode)
             : writeAndTell(console, edit, files::kGameTypeEdit, tags::kGameType, mode);
  if (!replacedTheWorld(written)) {
    return written;
  }
  // A player's own game mode already written stands even where level.dat could not be
  // replaced after it: that failure is the one to tell.
  FileOutcome removed = edit.remove(files::kGameTypeEdit);
  const FileOutcome later = written.value().later.ok() ? removed : written.value().later;
  console.clearScreen();
  console.print(
      "DONE! \n"
      "Now take the level.dat and replace it with the old one! \n"
      "If you switched from creative to survival, folow these instructions \n"
      "Replace the level.dat in this folder with your old one \n"
      "Go into ZORV and load your level once \n"
      "Then take the new level.dat from iExplorer or iFunbox and \n"
      "Put it in this folder. You can now inventory edit! \n");
  if (player) {
    console.print(kCopyTheFolderBack);
  }
  console.pressAnyKeyThenEnter("to continue");
  return worldReplaced(later, written.value().unsyncedFolder);
}
