#include <iostream>

#include "app/Workflow.h"
#include "console/Console.h"
#include "worldfile/Platform.h"

int main() {
  platform::useBinaryStandardStreams();
  platform::catchInterrupts();
  Console console(std::cin, std::cout, platform::clearScreen);
  Workflow(console).run();
  std::cout.flush();
  return 0;
}
