// zorv-write-record FOLDER KEY VALUE-FILE: writes a record back into the database in FOLDER as
// the tool does, with nothing else around it: the interrupt cleanup, the database's lock, the
// database opened, and key = the bytes of VALUE-FILE written. Prints the new log's name, or the
// failure, and exits 0 or 1. The crash and failure tests run it under strace.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/WorldDatabase.h"
#include "platform/Interrupts.h"

namespace {

int failed(const FileOutcome& failure) {
  std::fputs(describe(failure).c_str(), stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zorv-write-record FOLDER KEY VALUE-FILE\n", stderr);
    return 2;
  }
  platform::catchInterrupts();
  const std::string folder = argv[1];
  std::ifstream valueFile(argv[3], std::ios::binary);
  const std::vector<std::uint8_t> value((std::istreambuf_iterator<char>(valueFile)),
                                        std::istreambuf_iterator<char>());
  if (platform::Status locked = database::lockDatabase(folder); !locked.ok()) {
    return failed(FileFailure(FileFailure::Problem::cannotLock, database::lockFileOf(folder),
                              locked.error()));
  }
  FileResult<database::WorldDatabase> db = database::WorldDatabase::open(folder);
  if (!db.ok()) {
    return failed(db.failure());
  }
  FileResult<std::string> written = database::writeRecord(db.value(), argv[2], value);
  if (!written.ok()) {
    return failed(written.failure());
  }
  std::printf("%s\n", written.value().c_str());
  return 0;
}
