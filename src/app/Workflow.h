#pragma once

#include <cstdint>
#include <string>

class Console;
struct FileOutcome;

// Runs the tool once: start screen, loading, summary, menu, and one editor.
class Workflow {
 public:
  explicit Workflow(Console& console);

  void run();

 private:
  void showStartScreen();
  bool loadWorld();
  FileOutcome runChosenEditor();
  void reportFailedEdit(const FileOutcome& failure);

  Console& console_;
  std::uint64_t worldSize_ = 0;
  std::string menuAnswer_;
  std::string settingAnswer_;
};
