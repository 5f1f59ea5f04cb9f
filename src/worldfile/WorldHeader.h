#pragma once

#include <cstdint>

#include "worldfile/FileOutcome.h"

class ByteStream;

// What the first bytes of level.dat say: the little-endian tag file the game writes starts with
// a 4-byte storage version, then the number of bytes after the 8-byte header (unsigned, 32 bits,
// little-endian), then the root compound's type byte, 10. A gzip file (the desktop edition's
// worlds) starts with 1F 8B instead.
// The storage versions of worlds that keep their players in the world's database, not in
// level.dat: the game's versions from about 2014 on.
inline constexpr std::uint64_t kFirstDatabaseStorageVersion = 4;

struct WorldHeader {
  bool isWorld = false;              // at least 9 bytes, no gzip magic, a root compound at byte 8
  std::uint64_t lengthField = 0;     // bytes 4 to 7, when it is a world
  std::uint64_t storageVersion = 0;  // bytes 0 to 3, when it is a world
};

// Reads the header of level.dat, whose size is worldSize.
FileResult<WorldHeader> readWorldHeader(std::uint64_t worldSize);
// Reads the header from the first bytes of world, whose size is worldSize, or gives the failed
// read.
FileResult<WorldHeader> readWorldHeader(ByteStream& world, std::uint64_t worldSize);
