// Runs every row of the dialogue tables against the real tool, as it is written.

#include <gtest/gtest.h>

#include "Dialogue.h"
#include "DialogueTables.h"

// GoogleTest calls the table function when it registers the tests, after static initialisation, so
// rows can use string constants from other source files. Row names must be unique within a table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Startup, DialogueTest, ::testing::ValuesIn(startupDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(Health, DialogueTest, ::testing::ValuesIn(healthDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(GameMode, DialogueTest, ::testing::ValuesIn(gameModeDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryEdits, DialogueTest,
                         ::testing::ValuesIn(inventoryEditDialogues()), DialogueName());
// Rows with a refused value expect the world file alone; rows where text stands for a number, or
// the input ends early, expect a copy beside it.
INSTANTIATE_TEST_SUITE_P(InventoryRefusals, DialogueTest,
                         ::testing::ValuesIn(inventoryRefusalDialogues()), DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryFailedPasses, DialogueTest,
                         ::testing::ValuesIn(inventoryFailedPassDialogues()), DialogueName());
INSTANTIATE_TEST_SUITE_P(InventoryEntries, DialogueTest,
                         ::testing::ValuesIn(inventoryEntryDialogues()), DialogueName());
INSTANTIATE_TEST_SUITE_P(MissingFields, DialogueTest, ::testing::ValuesIn(missingFieldDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(NotAWorld, DialogueTest, ::testing::ValuesIn(notAWorldDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(EarlierCopies, DialogueTest, ::testing::ValuesIn(earlierCopyDialogues()),
                         DialogueName());
// Seven of the ten rows come from a loop over wrong answers, so names such as Answer_Yes and
// Answer_YES differ only in case.
INSTANTIATE_TEST_SUITE_P(DoneAnswers, DialogueTest, ::testing::ValuesIn(doneAnswerDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(OddSlots, DialogueTest, ::testing::ValuesIn(oddSlotDialogues()),
                         DialogueName());
INSTANTIATE_TEST_SUITE_P(WorkingFileNames, DialogueTest,
                         ::testing::ValuesIn(workingFileNameDialogues()), DialogueName());
// This list is separate from allDialogueTables(), so a new table needs an entry in both.
INSTANTIATE_TEST_SUITE_P(LevelNames, DialogueTest, ::testing::ValuesIn(levelNameDialogues()),
                         DialogueName());
