// zorv-read-world-database FOLDER [KEY...]: what the database in FOLDER holds, as JSON, for the
// web page's browser tests to compare the database of a world the page edited with the native
// tool's: every key and value as stock LevelDB reads them from a copy of the folder (or why it
// could not: it cannot read compressed blocks), and the keys given as the tool's own reader
// finds them.
//
//   {"leveldb": {"error": "...", "contents": {"key": "base64", ...}},
//    "tool": {"key": "base64" or null, ...}, "toolError": "..."}

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "DatabaseFixture.h"
#include "NativeRuns.h"
#include "database/WorldDatabase.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zorv-read-world-database FOLDER [KEY...]\n";
    return 2;
  }
  using native::asText;
  using native::base64;
  using native::quoted;
  const std::string folder = argv[1];
  const fixture::LevelDbReading reading = fixture::readWithLevelDb(folder);
  std::cout << "{\"leveldb\": {\"error\": " << quoted(reading.error) << ", \"contents\": {";
  bool first = true;
  for (const auto& [key, value] : reading.contents) {
    std::cout << (first ? "" : ", ") << quoted(key) << ": " << quoted(base64(asText(value)));
    first = false;
  }
  std::cout << "}}, \"tool\": {";
  std::string toolError;
  FileResult<database::WorldDatabase> db = database::WorldDatabase::open(folder);
  if (!db.ok()) {
    toolError = describe(db.failure());
  }
  for (int i = 2; db.ok() && i < argc; ++i) {
    FileResult<std::optional<database::Record>> found = db.value().find(argv[i]);
    std::cout << (i > 2 ? ", " : "") << quoted(argv[i]) << ": ";
    if (found.ok() && found.value()) {
      std::cout << quoted(base64(asText(found.value()->value)));
    } else {
      std::cout << "null";
      if (!found.ok()) {
        toolError = describe(found.failure());
      }
    }
  }
  std::cout << "}, \"toolError\": " << quoted(toolError) << "}\n";
  return 0;
}
