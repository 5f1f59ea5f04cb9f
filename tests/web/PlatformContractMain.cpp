// The platform contract against the web page's form of the platform layer: the module built
// with Emscripten, run by node on the in-memory file system the page's module has
// (scripts/test-web). Its arguments name the cases to run; none, every one.

#include <string>
#include <vector>

#include "ContractRunner.h"

int main(int argc, char** argv) {
  return contract::runCases("web contract", contract::cases(), {argv + 1, argv + argc});
}
