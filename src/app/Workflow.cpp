#include "app/Workflow.h"

#include <optional>

#include "console/Console.h"
#include "inventory/InventoryEditor.h"
#include "settings/SettingsEditors.h"
#include "summary/WorldSummary.h"
#include "worldfile/WorkingFiles.h"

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
  console_.print("Press any key then enter when you do that \n");
  console_.pause();
}

void Workflow::runChosenEditor() {
  console_.print("Would you like to change these settings? Type y or n \n");
  menuAnswer_ = console_.readWord();
  if (menuAnswer_ == "y") {
    console_.clearScreen();
    console_.print("What setting would you like to change? \n");
    console_.print("Type Health or Gamemode \n");
    settingAnswer_ = console_.readWord();
    if (settingAnswer_ == "Health") {
      editHealth(console_);
      return;
    }
    if (settingAnswer_ == "Gamemode") {
      editGameMode(console_);
      return;
    }
  }
  runInventoryEditor(console_);
}

void Workflow::run() {
  showStartScreen();
  console_.clearScreen();
  console_.print("Okay, good!  LOADING! \n");
  std::optional<std::uint64_t> size = makeStartCopy(console_);
  if (!size) {
    return;
  }
  worldSize_ = *size;
  printSummary(console_, scanSummary(), worldSize_);
  try {
    runChosenEditor();
  } catch (const AnswerMissing& missing) {
    // Every question comes before the edit it belongs to, so nothing has been written yet.
    console_.print(missing.what());
  }
}
