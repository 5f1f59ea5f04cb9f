/*
 * Gathers the dialogue tables into one list, pairing each with a name equal to the prefix its
 * suite has in EndToEndTest.cpp.
 */
#include "DialogueTables.h"

// Each call builds every table's worlds and expected transcripts anew, and the caller owns the
// result.
std::vector<DialogueTable> allDialogueTables() {
  return {
      {"Startup", startupDialogues()},
      {"Health", healthDialogues()},
      {"GameMode", gameModeDialogues()},
      {"InventoryEdits", inventoryEditDialogues()},
      {"InventoryRefusals", inventoryRefusalDialogues()},
      {"InventoryFailedPasses", inventoryFailedPassDialogues()},
      {"InventoryEntries", inventoryEntryDialogues()},
      {"MissingFields", missingFieldDialogues()},
      {"NotAWorld", notAWorldDialogues()},
      {"EarlierCopies", earlierCopyDialogues()},
      {"DoneAnswers", doneAnswerDialogues()},
      {"OddSlots", oddSlotDialogues()},
      {"WorkingFileNames", workingFileNameDialogues()},
      {"LevelNames", levelNameDialogues()},
  };
}
