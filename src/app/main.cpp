#include <iostream>

#include "app/CommandLine.h"
#include "app/Workflow.h"
#include "console/Console.h"
#include "platform/Interrupts.h"
#include "platform/Terminal.h"

namespace {

// Whether everything the tool printed reached its standard output; told on standard error when
// not (a full disk), for a script that reads the output would get less than it
// asked for.
bool outputWritten() {
  if (std::cout.flush()) {
    return true;
  }
  std::cerr << "zorv-inventory-editor: could not write to the standard output\n";
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  platform::useBinaryStandardStreams();
  if (answerCommandLine(argc, argv, std::cout)) {
    return outputWritten() ? 0 : static_cast<int>(ExitStatus::fileFailure);
  }
  platform::catchInterrupts();
  Console console(std::cin, std::cout, platform::clearScreen);
  const ExitStatus status = Workflow(console).run();
  // A window that closes as the tool ends would take its last words with it, an error or the
  // instructions for copying the world back.
  if (platform::hasWindowOfItsOwn()) {
    console.pressAnyKeyThenEnter("to close this window");
  }
  // An edit stands whatever became of its words; any other run that could not say what it
  // did ends as a file that failed it.
  if (!outputWritten() && status != ExitStatus::edited) {
    return static_cast<int>(ExitStatus::fileFailure);
  }
  return static_cast<int>(status);
}
