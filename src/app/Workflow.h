#pragma once

#include <optional>
#include <string>

#include "worldfile/EditResult.h"
#include "worldfile/StartCopy.h"

class Console;

// How a run ended, as its exit status tells a script or a file manager.
enum class ExitStatus {
  edited = 0,       // an edit replaced level.dat (a later failure, if any, was told)
  unchanged = 1,    // level.dat is as it was, because of the answers or the world
  fileFailure = 2,  // level.dat is as it was, because a file failed the tool, or is missing
};

// Runs the tool once: start screen, the folder's lock, loading (an earlier start copy kept, the
// start copy made), the world's header, summary, menu, and one editor.
class Workflow {
 public:
  explicit Workflow(Console& console);

  ExitStatus run();

 private:
  void showStartScreen();
  // The folder's lock, and the world's own where level.dat links into another folder: why the
  // run must end, if it must.
  std::optional<ExitStatus> lockTheWorld();
  std::optional<ExitStatus> loadWorld();
  std::optional<ExitStatus> showSummary();
  EditResult runChosenEditor(LoadedWorld& world);
  ExitStatus finishEdit(const EditResult& result);
  ExitStatus withStartCopySynced(ExitStatus status);

  Console& console_;
  std::optional<LoadedWorld> world_;  // once the start copy is made
  std::string menuAnswer_;
  std::string settingAnswer_;
};
