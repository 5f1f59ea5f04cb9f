// zorv-leveldb-holder hold FOLDER: opens the database in FOLDER with stock LevelDB, as the game
// opens a world, makes the file "holding" in the current folder and keeps the database open
// until its standard input ends.
// zorv-leveldb-holder open FOLDER: opens the database and closes it again, and prints "ok" or
// LevelDB's reason why it could not.

#include <leveldb/db.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zorv-leveldb-holder hold|open FOLDER\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  leveldb::DB* opened = nullptr;
  leveldb::Status status = leveldb::DB::Open(leveldb::Options(), argv[2], &opened);
  std::unique_ptr<leveldb::DB> db(opened);
  if (!status.ok()) {
    std::printf("%s\n", status.ToString().c_str());
    return 1;
  }
  if (mode == "hold") {
    std::fclose(std::fopen("holding", "w"));
    for (std::string line; std::getline(std::cin, line);) {
    }
  }
  std::printf("ok\n");
  return 0;
}
