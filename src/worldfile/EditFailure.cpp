/*
 * Deals with the working files before printing anything, so the cleanup has already been tried
 * when the console waits for the user at the pause.
 */
#include "worldfile/EditFailure.h"

#include "console/Console.h"
#include "worldfile/WorkingFiles.h"

void reportFailedEdit(Console& console, const FileStatus& status,
                      std::initializer_list<std::string> workingFiles) {
  for (const std::string& name : workingFiles) {
    removeFile(name);
  }
  console.print(describe(status));
  console.print("Nothing was changed: level.dat is as it was. \n");
  console.print("Press any key then enter to continue \n");
  console.pause();
}
