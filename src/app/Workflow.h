#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/WorldDatabase.h"
#include "platform/Result.h"
#include "player/DatabasePlayer.h"
#include "worldfile/EditResult.h"
#include "worldfile/StartCopy.h"

class Console;

// How a run ended, as its exit status tells a script or a file manager.
enum class ExitStatus {
  edited = 0,       // an edit changed the world (a later failure, if any, was told)
  unchanged = 1,    // the world is as it was, because of the answers or the world
  fileFailure = 2,  // the world is as it was, because a file failed the tool, or is missing
};

// Runs the tool once: start screen, the folder's lock, loading (an earlier start copy kept, the
// start copy made), the world's header, summary, menu, and one editor.
class Workflow {
 public:
  explicit Workflow(Console& console);

  ExitStatus run();

 private:
  // A stage of the run: the run goes on, or the exit status it ends with.
  using Stage = platform::Result<void, ExitStatus>;

  void showStartScreen();
  // The folder's lock, and the world's own where level.dat links into another folder.
  Stage lockTheWorld();
  Stage loadWorld();
  Stage showSummary();
  EditResult runChosenEditor(LoadedWorld& world);
  ExitStatus finishEdit(const EditResult& result);
  ExitStatus withStartCopySynced(ExitStatus status);
  // A world that keeps its players in its database: the database read and the player chosen.
  Stage findDatabasePlayer();
  Stage choosePlayerOf(std::vector<PlayerCandidate>& players);
  DatabasePlayer* playerOrNone() { return player_ ? &*player_ : nullptr; }

  Console& console_;
  std::optional<LoadedWorld> world_;     // once the start copy is made
  bool hasDatabase_ = false;             // a folder db stands beside level.dat
  bool somethingNamedDatabase_ = false;  // anything named db does
  std::optional<database::WorldDatabase> database_;
  std::optional<DatabasePlayer> player_;  // the player chosen in the database
  std::string menuAnswer_;
  std::string settingAnswer_;
};
