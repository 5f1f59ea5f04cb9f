#pragma once

#include <string>
#include <vector>

#include "Dialogue.h"

// The end-to-end dialogue tables. Each dialogue lives in exactly one of them; the end-to-end
// test runs every row as it is, and the end-of-input test cuts every row short.
std::vector<Dialogue> startupDialogues();
std::vector<Dialogue> healthDialogues();
std::vector<Dialogue> gameModeDialogues();
std::vector<Dialogue> inventoryEditDialogues();
std::vector<Dialogue> inventoryRefusalDialogues();
std::vector<Dialogue> inventoryFailedPassDialogues();
std::vector<Dialogue> inventoryEntryDialogues();
std::vector<Dialogue> missingFieldDialogues();
std::vector<Dialogue> notAWorldDialogues();
std::vector<Dialogue> earlierCopyDialogues();
std::vector<Dialogue> doneAnswerDialogues();
std::vector<Dialogue> oddSlotDialogues();
std::vector<Dialogue> workingFileNameDialogues();
std::vector<Dialogue> levelNameDialogues();

struct DialogueTable {
  std::string name;  // names the table's tests
  std::vector<Dialogue> dialogues;
};
// Every table above, in that order.
std::vector<DialogueTable> allDialogueTables();
