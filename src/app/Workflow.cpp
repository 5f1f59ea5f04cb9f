#include "app/Workflow.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "database/WorldDatabase.h"
#include "inventory/InventoryEditor.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "player/PlayerChoice.h"
#include "settings/SettingsEditors.h"
#include "summary/WorldSummary.h"
#include "worldfile/EarlierCopy.h"
#include "worldfile/FileNames.h"
#include "worldfile/FileOutcome.h"
#include "worldfile/WorldHeader.h"

namespace {

constexpr std::string_view kMissingWorldBlock =
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n";
constexpr std::string_view kNotChanged = "level.dat was not changed. \n";
constexpr std::string_view kGameHasIt =
    "The game has this world open: close it, then run this tool again, so nothing was "
    "changed. \n";
constexpr std::string_view kDatabaseNotRead =
    "The world's database could not be read, so nothing was changed. \n";
constexpr std::string_view kNoPlayer = "This world's database holds no player. \n";
// A level.dat of today's layout holds no player: the player is in the database beside it.
constexpr std::string_view kCopyTheFolder =
    "This world keeps its player in the folder db beside level.dat, which is not here: copy "
    "the world's whole folder and start this tool in it. \n";

// Every question comes before the edit it belongs to, so an unanswered one leaves level.dat
// as it was.
std::string_view textFor(const AnswerMissing& missing) {
  return missing.why() == AnswerMissing::Why::inputEnded
             ? "No more input! level.dat was not changed. \n"
             : "That is not a number! level.dat was not changed. \n";
}

// The header's length is what the game checks first; a world whose header disagrees with its
// size may be cut short or have bytes after it, which the player should know of.
std::string headerWarning(const WorldHeader& header, std::uint64_t size) {
  if (header.lengthField == size - 8) {
    return {};
  }
  return "Warning: level.dat's header gives " + std::to_string(header.lengthField) +
         " bytes after it, but it has " + std::to_string(size - 8) + ". \n";
}

// The new world is in place, but the rename that put it there may not be on the disk yet.
std::string unsyncedFolderWarning(const FileFailure& unsynced) {
  return "Warning: could not sync " + unsynced.fileName + ": " +
         platform::describeError(unsynced.error) +
         ". level.dat is the new world, but until the system writes the folder out a power cut "
         "may bring back the old one. \n";
}

}  // namespace

Workflow::Workflow(Console& console) : console_(console) {}

void Workflow::showStartScreen() {
  console_.clearScreen();
  console_.print(
      " _____________________________________\n"
      "|                                     |\n"
      "|                                     |\n"
      "|            ZORV Inventory           |\n"
      "|                Editor               |\n"
      "|                  By                 |\n"
      "|                Velqorn              |\n"
      "|                                     |\n"
      "|                                     |\n"
      "|_____________________________________|\n"
      "\n");
  console_.print("Hello ZORV fan! \n");
  console_.print("You will need to follow some directions before you begin \n");
  console_.print("First, put your level.dat in the same folder you used \n");
  console_.print("to start this program \n");
  console_.pressAnyKeyThenEnter("when you do that");
}

// Two runs on one world would each undo what the other did, so a second one stops here, before
// it writes anything. The locks last until the process ends.
Workflow::Stage Workflow::lockTheWorld() {
  struct Lock {
    std::string folder;
    std::string shownAs;
    std::string_view busy;
  };
  platform::Result<std::string> resolved = platform::resolveLinks(files::kWorld);
  if (!resolved.ok()) {
    console_.print(
        describe(FileFailure(FileFailure::Problem::cannotOpen, files::kWorld, resolved.error())));
    console_.print(kNotChanged);
    return ExitStatus::fileFailure;
  }
  const std::string& world = resolved.value();
  std::vector<Lock> locks = {
      {".", "this folder",
       "Another run of this tool is using this folder, so nothing was changed. \n"}};
  if (world != files::kWorld) {
    locks.push_back({files::folderOf(world), files::folderOf(world),
                     "Another run of this tool is using this world, so nothing was changed. \n"});
  }
  for (const Lock& lock : locks) {
    platform::Status locked = platform::lockFolder(lock.folder, files::kLock);
    if (locked.error() == platform::kFolderInUse) {
      console_.print(lock.busy);
      return ExitStatus::unchanged;
    }
    if (!locked.ok()) {
      console_.print(
          describe(FileFailure(FileFailure::Problem::cannotLock, lock.shownAs, locked.error())));
      console_.print(kNotChanged);
      return ExitStatus::fileFailure;
    }
  }
  // The game holds this lock while the world is open, and would overwrite what the tool writes.
  platform::Result<platform::FileKind> database = platform::kindOf(files::kDatabase);
  if (!database.ok() && database.error() != ENOENT) {
    // Something is named db, and what it is can't be told: editing level.dat alone could leave
    // the player in it unchanged while saying the world was edited.
    console_.print(describe(
        FileFailure(FileFailure::Problem::cannotOpen, files::kDatabase, database.error())));
    console_.print(kDatabaseNotRead);
    return ExitStatus::fileFailure;
  }
  hasDatabase_ = database.ok() && database.value() == platform::FileKind::folder;
  somethingNamedDatabase_ = database.ok();
  if (!hasDatabase_) {
    return {};
  }
  platform::Status locked = database::lockDatabase(files::kDatabase);
  if (locked.error() == platform::kDatabaseInUse) {
    console_.print(kGameHasIt);
    return ExitStatus::unchanged;
  }
  if (!locked.ok()) {
    console_.print(describe(
        FileFailure(FileFailure::Problem::cannotLock, files::kDatabase + "/LOCK", locked.error())));
    console_.print(kNotChanged);
    return ExitStatus::fileFailure;
  }
  return {};
}

// Keeps an earlier start copy that is another world than level.dat, then makes the start copy,
// or tells why it cannot.
Workflow::Stage Workflow::loadWorld() {
  FileResult<std::optional<std::string>> kept = keepEarlierStartCopy();
  if (!kept.ok()) {
    console_.print(describe(kept.failure()));
    console_.print(kNotChanged);
    return ExitStatus::fileFailure;
  }
  if (kept.value()) {
    console_.print("Your earlier level.dat.copy is kept as level.dat.copy." + *kept.value() +
                   ". \n");
  }
  FileResult<LoadedWorld> loaded = makeStartCopy();
  if (loaded.ok()) {
    world_.emplace(std::move(loaded.value()));
    return {};
  }
  const FileFailure& failure = loaded.failure();
  if (failure.problem == FileFailure::Problem::cannotOpen && failure.fileName == files::kWorld &&
      failure.error == ENOENT) {
    // Twice, as the tool has always shown it: players asking for help quote it so. A level.dat
    // that is there but can't be opened gets its own reason.
    console_.print(kMissingWorldBlock);
    console_.print(kMissingWorldBlock);
  } else {
    console_.print(describe(failure));
    console_.print(kNotChanged);
  }
  return ExitStatus::fileFailure;
}

// Refuses a file that is no world this tool can read (a gzip file, a text, a cut-off start),
// else shows the summary, warning of a header that disagrees with the file's size.
Workflow::Stage Workflow::showSummary() {
  FileResult<WorldHeader> header = readWorldHeader(world_->size());
  if (!header.ok()) {
    console_.print(describe(header.failure()));
    console_.print(kNotChanged);
    return ExitStatus::fileFailure;
  }
  if (!header.value().isWorld) {
    console_.print("level.dat is not a world file this tool can read, so nothing was changed. \n");
    console_.pressAnyKeyThenEnter("to continue");
    return ExitStatus::unchanged;
  }
  FileResult<WorldSummary> summary = scanSummary();
  if (!summary.ok()) {
    console_.print(describe(summary.failure()));
    console_.print(kNotChanged);
    return ExitStatus::fileFailure;
  }
  if (hasDatabase_) {
    if (Stage found = findDatabasePlayer(); !found.ok()) {
      return found;
    }
    summary.value().player = PlayerSummary{};
    if (player_) {
      summary.value().player->halfHearts = player_->record().health();
      summary.value().player->gameMode = player_->record().playerGameMode();
    }
  }
  printSummary(console_, summary.value(), world_->size(),
               headerWarning(header.value(), world_->size()));
  if (hasDatabase_ && !player_) {
    console_.print(kNoPlayer);
  }
  if (!somethingNamedDatabase_ && !summary.value().healthHalfHearts &&
      header.value().storageVersion >= kFirstDatabaseStorageVersion) {
    console_.print(kCopyTheFolder);
  }
  return {};
}

// Reads the database and finds the player in it, asking which one where there are several.
// A world with no player at all goes on as a level.dat without one does.
Workflow::Stage Workflow::findDatabasePlayer() {
  FileResult<database::WorldDatabase> opened = database::WorldDatabase::open(files::kDatabase);
  if (!opened.ok()) {
    console_.print(describe(opened.failure()));
    console_.print(kDatabaseNotRead);
    return ExitStatus::fileFailure;
  }
  database_.emplace(std::move(opened.value()));
  FileResult<std::vector<PlayerCandidate>> players = findPlayers(*database_);
  if (!players.ok()) {
    console_.print(describe(players.failure()));
    console_.print(kDatabaseNotRead);
    return ExitStatus::fileFailure;
  }
  if (players.value().empty()) {
    return {};
  }
  return choosePlayerOf(players.value());
}

Workflow::Stage Workflow::choosePlayerOf(std::vector<PlayerCandidate>& players) {
  std::size_t chosen = 0;
  if (players.size() > 1) {
    std::optional<std::size_t> answer = choosePlayer(console_, players);
    if (!answer) {
      return ExitStatus::unchanged;
    }
    chosen = *answer;
  }
  if (!players[chosen].record.ok()) {
    console_.print("The player's record in the world's database is not one this tool can read (" +
                   tagtree::describe(players[chosen].record.failure()) +
                   "), so nothing was changed. \n");
    return ExitStatus::fileFailure;
  }
  player_.emplace(*database_, std::move(players[chosen]), world_->facts());
  return {};
}

EditResult Workflow::runChosenEditor(LoadedWorld& world) {
  console_.print("Would you like to change these settings? Type y or n \n");
  menuAnswer_ = console_.readWord();
  if (menuAnswer_ == "y") {
    console_.clearScreen();
    console_.print("What setting would you like to change? \n");
    console_.print("Type Health or Gamemode \n");
    settingAnswer_ = console_.readWord();
    if (settingAnswer_ == "Health") {
      return editHealth(console_, world, playerOrNone());
    }
    if (settingAnswer_ == "Gamemode") {
      return editGameMode(console_, world, playerOrNone());
    }
  }
  return runInventoryEditor(console_, world, playerOrNone());
}

// By the time an editor returns a failure its working files are gone and level.dat is as it
// was; a failure after the new world replaced level.dat leaves the edit standing. A working file
// that could not be removed after nothing was changed is a file that failed the run.
ExitStatus Workflow::finishEdit(const EditResult& result) {
  if (!result.ok()) {
    console_.print(describe(result.failure()));
    console_.print(hasDatabase_ ? "Nothing was changed: the world is as it was. \n"
                                : "Nothing was changed: level.dat is as it was. \n");
    console_.pressAnyKeyThenEnter("to continue");
    return ExitStatus::fileFailure;
  }
  const EditEnd& end = result.value();
  if (end.worldReplaced) {
    if (!end.unsyncedFolder.ok()) {
      console_.print(unsyncedFolderWarning(end.unsyncedFolder.failure()));
    }
    if (!end.later.ok()) {
      console_.print(describe(end.later));
    }
    return ExitStatus::edited;
  }
  if (!end.later.ok()) {
    console_.print(describe(end.later));
    return ExitStatus::fileFailure;
  }
  return ExitStatus::unchanged;
}

// Every run that keeps the start copy it made leaves it on the disk: an edit synced it before it
// replaced level.dat, and any other run does so as it ends. A refused answer in the inventory
// editor has removed it, and there is nothing left to sync.
ExitStatus Workflow::withStartCopySynced(ExitStatus status) {
  if (FileOutcome synced = world_->syncStartCopy(); !synced.ok()) {
    console_.print(describe(synced));
    return status == ExitStatus::edited ? status : ExitStatus::fileFailure;
  }
  return status;
}

ExitStatus Workflow::run() {
  showStartScreen();
  console_.clearScreen();
  console_.print("Okay, good!  LOADING! \n");
  if (Stage locked = lockTheWorld(); !locked.ok()) {
    return locked.failure();
  }
  if (Stage loaded = loadWorld(); !loaded.ok()) {
    return loaded.failure();
  }
  try {
    if (Stage shown = showSummary(); !shown.ok()) {
      return withStartCopySynced(shown.failure());
    }
    return withStartCopySynced(finishEdit(runChosenEditor(*world_)));
  } catch (const AnswerMissing& missing) {
    console_.print(textFor(missing));
    return withStartCopySynced(ExitStatus::unchanged);
  }
}
