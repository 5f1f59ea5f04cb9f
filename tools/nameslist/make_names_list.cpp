// make-names-list: writes the names list of the inventory editor, what --names prints, to a
// file for the packages. The build runs it on the machine that builds, which can't run a
// cross-compiled tool.

#include <cstdio>
#include <fstream>

#include "inventory/NameTable.h"
#include "inventory/NamesList.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-names-list OUTPUT_PATH\n");
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  printNamesList(NameTable(), file);
  file.close();
  if (!file) {
    std::fprintf(stderr, "make-names-list: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
