// The one test body of the dialogue tables. It is linked into each test program that
// instantiates DialogueTest with a table, as an object file, so that it is registered there.

#include "Dialogue.h"

TEST_P(DialogueTest, RunsAsScripted) {
  expectDialogue(GetParam());
}
