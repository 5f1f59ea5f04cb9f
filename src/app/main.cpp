#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/Workflow.h"
#include "console/Console.h"

int main() {
#ifdef _WIN32
  // Bytes in and out unchanged, as on Linux: no "\r\n" line ends, no end of input at Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Console console(std::cin, std::cout);
  Workflow(console).run();
  std::cout.flush();
  return 0;
}
