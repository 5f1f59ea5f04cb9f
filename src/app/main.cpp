#include <iostream>

#include "app/Workflow.h"
#include "console/Console.h"

int main() {
  Console console(std::cin, std::cout);
  Workflow(console).run();
  std::cout.flush();
  return 0;
}
