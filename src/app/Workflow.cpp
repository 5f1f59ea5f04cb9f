#include "app/Workflow.h"

#include <string_view>

#include "console/Console.h"
#include "inventory/InventoryEditor.h"
#include "settings/SettingsEditors.h"
#include "summary/WorldSummary.h"
#include "worldfile/FileOutcome.h"
#include "worldfile/Platform.h"
#include "worldfile/WorkingFiles.h"

namespace {

constexpr std::string_view kMissingWorldBlock =
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n";

// Every question comes before the edit it belongs to, so an unanswered one leaves level.dat
// as it was.
std::string_view textFor(const AnswerMissing& missing) {
  return missing.why() == AnswerMissing::Why::inputEnded
             ? "No more input! level.dat was not changed. \n"
             : "That is not a number! level.dat was not changed. \n";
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

// Takes the folder for this run and makes the start copy, or tells why it cannot.
bool Workflow::loadWorld() {
  // Two runs in one folder would each undo what the other did, so a second one stops here
  // before it writes anything. The lock lasts until the process ends.
  if (platform::lockCurrentFolder() == platform::FolderLock::busy) {
    console_.print("Another run of this tool is using this folder, so nothing was changed. \n");
    return false;
  }
  OrFailure<LoadedWorld> loaded = makeStartCopy();
  if (loaded.ok()) {
    world_.emplace(std::move(loaded.value()));
    return true;
  }
  const FileOutcome& failure = loaded.failure();
  if (failure.problem == FileOutcome::Problem::cannotOpen && failure.fileName == files::kWorld) {
    console_.print(kMissingWorldBlock);
    console_.print(kMissingWorldBlock);
  } else {
    console_.print(describe(failure));
    console_.print("level.dat was not changed. \n");
  }
  return false;
}

FileOutcome Workflow::runChosenEditor(LoadedWorld& world) {
  console_.print("Would you like to change these settings? Type y or n \n");
  menuAnswer_ = console_.readWord();
  if (menuAnswer_ == "y") {
    console_.clearScreen();
    console_.print("What setting would you like to change? \n");
    console_.print("Type Health or Gamemode \n");
    settingAnswer_ = console_.readWord();
    if (settingAnswer_ == "Health") {
      return editHealth(console_, world);
    }
    if (settingAnswer_ == "Gamemode") {
      return editGameMode(console_, world);
    }
  }
  return runInventoryEditor(console_, world);
}

// By the time an editor returns a failure its working files are gone and level.dat is as it
// was.
void Workflow::reportFailedEdit(const FileOutcome& failure) {
  console_.print(describe(failure));
  console_.print("Nothing was changed: level.dat is as it was. \n");
  console_.pressAnyKeyThenEnter("to continue");
}

void Workflow::run() {
  showStartScreen();
  console_.clearScreen();
  console_.print("Okay, good!  LOADING! \n");
  if (!loadWorld()) {
    return;
  }
  printSummary(console_, scanSummary(), world_->size());
  try {
    FileOutcome outcome = runChosenEditor(*world_);
    if (!outcome.isOk()) {
      reportFailedEdit(outcome);
    }
  } catch (const AnswerMissing& missing) {
    console_.print(textFor(missing));
  }
  // An edit has synced the start copy before it replaced level.dat; a run that made no edit
  // still leaves the copy on the disk.
  if (FileOutcome synced = world_->syncStartCopy(); !synced.isOk()) {
    console_.print(describe(synced));
  }
}
