#include <iostream>

#include "app/CommandLine.h"
#include "app/Workflow.h"
#include "console/Console.h"
#include "platform/Interrupts.h"
#include "platform/Terminal.h"

int main(int argc, char* argv[]) {
  platform::useBinaryStandardStreams();
  if (answerCommandLine(argc, argv, std::cout)) {
    std::cout.flush();
    return 0;
  }
  platform::catchInterrupts();
  Console console(std::cin, std::cout, platform::clearScreen);
  const ExitStatus status = Workflow(console).run();
  // A window that closes as the tool ends would take its last words with it, an error or the
  // instructions for copying the world back.
  if (platform::hasWindowOfItsOwn()) {
    console.pressAnyKeyThenEnter("to close this window");
  }
  std::cout.flush();
  return static_cast<int>(status);
}
