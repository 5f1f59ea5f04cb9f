#include "settings/SettingsEditors.h"

#include <string>

#include "console/Console.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"
#include "worldfile/WorkingFiles.h"

namespace {

constexpr int kMaxHalfHearts = 255;

void refuse(Console& console, std::string_view message) {
  console.clearScreen();
  console.print(message);
  console.pressAnyKeyThenEnter("to continue");
}

// Rewrites level.dat into the edit's finished file and puts it in place of level.dat: true
// when it did. A world without the tag is not replaced: the edit's files are removed and the
// user is told.
OrFailure<bool> rewriteAndReplace(Console& console, EditFiles& edit, const std::string& workingFile,
                                  const TagField& field, int value) {
  OrFailure<std::uint64_t> rewritten =
      rewriteAfterTag(edit, files::kWorld, workingFile, field, value);
  if (!rewritten.ok()) {
    return rewritten.failure();
  }
  if (rewritten.value() == 0) {
    edit.removeAll();
    refuse(console,
           "level.dat has no " + std::string(field.name) + " value, so nothing was changed. \n");
    return false;
  }
  if (FileOutcome replaced = edit.replaceWorld(); !replaced.isOk()) {
    return replaced;
  }
  return true;
}

}  // namespace

// "DONE!" is shown only once level.dat is the new world. The two editors then remove their
// working files at different moments on purpose, as the tool always has: levelhealth.dat stays
// until the last pause is over, level.dat.gametypechanger goes as soon as it has replaced
// level.dat.

FileOutcome editHealth(Console& console, LoadedWorld& world) {
  console.clearScreen();
  console.print("Enter how many half hearts do you want? Max is 255\n");
  console.print("\n");
  console.print("Example: 20 half hearts = 10 full hearts \n");
  int halfHearts = console.readNumber();
  if (halfHearts > kMaxHalfHearts) {
    refuse(console, "That is too many half hearts! Max is 255! \n");
    return FileOutcome::ok();
  }
  if (halfHearts < 0) {
    refuse(console, "You can't have less than 0 half hearts! \n");
    return FileOutcome::ok();
  }

  EditFiles edit(world, files::kHealthEdit);
  OrFailure<bool> replaced =
      rewriteAndReplace(console, edit, files::kHealthEdit, tags::kHealth, halfHearts);
  if (!replaced.ok() || !replaced.value()) {
    return replaced.ok() ? FileOutcome::ok() : replaced.failure();
  }
  console.clearScreen();
  console.print(
      "DONE! \n"
      "Now close this program and re-open it to inventory edit! \n"
      "Press any key to close the program \n");
  console.pressAnyKeyThenEnter("to continue");
  edit.remove(files::kHealthEdit);
  return FileOutcome::ok();
}

FileOutcome editGameMode(Console& console, LoadedWorld& world) {
  console.clearScreen();
  console.print("What would you like to change it to? Type creative or survival \n");
  int mode = console.readWord() == "creative" ? 1 : 0;

  EditFiles edit(world, files::kGameTypeEdit);
  OrFailure<bool> replaced =
      rewriteAndReplace(console, edit, files::kGameTypeEdit, tags::kGameType, mode);
  if (!replaced.ok() || !replaced.value()) {
    return replaced.ok() ? FileOutcome::ok() : replaced.failure();
  }
  edit.remove(files::kGameTypeEdit);
  console.clearScreen();
  console.print(
      "DONE! \n"
      "Now take the level.dat and replace it with the old one! \n"
      "If you switched from creative to survival, folow these instructions \n"
      "Replace the level.dat in this folder with your old one \n"
      "Go into ZORV and load your level once \n"
      "Then take the new level.dat from iExplorer or iFunbox and \n"
      "Put it in this folder. You can now inventory edit! \n");
  console.pressAnyKeyThenEnter("to continue");
  return FileOutcome::ok();
}
