#include "settings/SettingsEditors.h"

#include <string>

#include "console/Console.h"
#include "worldfile/EditFailure.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagRewriter.h"
#include "worldfile/WorkingFiles.h"

namespace {

constexpr int kMaxHalfHearts = 255;

void refuse(Console& console, std::string_view message) {
  console.clearScreen();
  console.print(message);
  console.print("Press any key then enter to continue \n");
  console.pause();
}

// Rewrites level.dat into workingFile and stages it as the new world. On failure the user has
// been told, the working file is gone and false is returned.
bool rewriteAndPrepare(Console& console, const std::string& workingFile, std::string_view tag,
                       int value, WorldReplacement& replacement) {
  FileStatus status = rewriteAfterTag(files::kWorld, workingFile, tag, value);
  if (status.isOk()) {
    status = replacement.prepare(workingFile);
  }
  if (!status.isOk()) {
    reportFailedEdit(console, status, {workingFile, files::kReplacement});
    return false;
  }
  return true;
}

}  // namespace

void editHealth(Console& console) {
  console.clearScreen();
  console.print("Enter how many half hearts do you want? Max is 255\n");
  console.print("\n");
  console.print("Example: 20 half hearts = 10 full hearts \n");
  int halfHearts = console.readNumber();
  if (halfHearts > kMaxHalfHearts) {
    refuse(console, "That is too many half hearts! Max is 255! \n");
    return;
  }
  if (halfHearts < 0) {
    refuse(console, "You can't have less than 0 half hearts! \n");
    return;
  }

  WorldReplacement replacement;
  if (!rewriteAndPrepare(console, files::kHealthEdit, tags::kHealth, halfHearts, replacement)) {
    return;
  }
  console.clearScreen();
  console.print("DONE! \n");
  console.print("Now close this program and re-open it to inventory edit! \n");
  console.print("Press any key to close the program \n");
  FileStatus status = replacement.commit();
  if (!status.isOk()) {
    reportFailedEdit(console, status, {files::kHealthEdit});
    return;
  }
  console.print("Press any key then enter to continue \n");
  console.pause();
  removeFile(files::kHealthEdit);
}

void editGameMode(Console& console) {
  console.clearScreen();
  console.print("What would you like to change it to? Type creative or survival \n");
  int mode = console.readWord() == "creative" ? 1 : 0;

  WorldReplacement replacement;
  if (!rewriteAndPrepare(console, files::kGameTypeEdit, tags::kGameType, mode, replacement)) {
    return;
  }
  console.clearScreen();
  console.print("DONE! \n");
  console.print("Now take the level.dat and replace it with the old one! \n");
  console.print("If you switched from creative to survival, folow these instructions \n");
  console.print("Replace the level.dat in this folder with your old one \n");
  console.print("Go into ZORV and load your level once \n");
  console.print("Then take the new level.dat from iExplorer or iFunbox and \n");
  console.print("Put it in this folder. You can now inventory edit! \n");
  FileStatus status = replacement.commit();
  removeFile(files::kGameTypeEdit);
  if (!status.isOk()) {
    reportFailedEdit(console, status, {});
    return;
  }
  console.print("Press any key then enter to continue \n");
  console.pause();
}
