/*
 * Decides from nine leading bytes whether level.dat is a world, and decodes its header numbers if
 * so. One overload opens the file and passes the stream to the other, which parses it.
 */
#include "worldfile/WorldHeader.h"

#include <array>

#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"

namespace {

constexpr std::size_t kHeaderSize = 9;
constexpr int kCompound = 10;

}  // namespace

FileResult<WorldHeader> readWorldHeader(std::uint64_t worldSize) {
  return readingFile<WorldHeader>(
      files::kWorld, [&](ByteStream& world) { return readWorldHeader(world, worldSize); });
}

FileResult<WorldHeader> readWorldHeader(ByteStream& world, std::uint64_t worldSize) {
  std::array<int, kHeaderSize> bytes{};
  for (int& byte : bytes) {
    byte = world.readByte();
  }
  if (FileOutcome read = world.outcome(); !read.ok()) {
    return read.failure();
  }
  WorldHeader header;
  const bool gzip = bytes[0] == 0x1F && bytes[1] == 0x8B;
  header.isWorld = worldSize >= kHeaderSize && bytes[8] == kCompound && !gzip;
  if (header.isWorld) {
    // The lowest byte comes first: 0A 01 00 00 in bytes 4 to 7 gives 10 + 256 = 266.
    for (std::size_t i = 0; i < 4; ++i) {
      header.storageVersion |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
      header.lengthField |= static_cast<std::uint64_t>(bytes[4 + i]) << (8 * i);
    }
  }
  return header;
}
