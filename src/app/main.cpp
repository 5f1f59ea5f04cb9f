#include <iostream>

#include "app/CommandLine.h"
#include "app/Workflow.h"
#include "console/Console.h"

int main(int argc, char* argv[]) {
  if (answerCommandLine(argc, argv, std::cout)) {
    std::cout.flush();
    return 0;
  }
  Console console(std::cin, std::cout);
  Workflow(console).run();
  std::cout.flush();
  return 0;
}
