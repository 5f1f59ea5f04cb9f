#pragma once

#include <optional>
#include <string>

#include "worldfile/WorkingFiles.h"

class Console;

// Runs the tool once: start screen, loading, summary, menu, and one editor.
class Workflow {
 public:
  explicit Workflow(Console& console);

  void run();

 private:
  void showStartScreen();
  bool loadWorld();
  FileOutcome runChosenEditor(LoadedWorld& world);
  void reportFailedEdit(const FileOutcome& failure);

  Console& console_;
  std::optional<LoadedWorld> world_;  // once the start copy is made
  std::string menuAnswer_;
  std::string settingAnswer_;
};
