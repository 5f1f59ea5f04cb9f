/*
 * Feeds short byte sequences through an in-memory stream to readWorldHeader and compares the
 * header fields it returns, for worlds and for bytes that are none.
 */
#include "worldfile/WorldHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "worldfile/ByteStream.h"

namespace {

// The header read from the bytes in memory, with the world's size their own.
WorldHeader headerOf(const Bytes& world) {
  ByteStream stream = ByteStream::reading(world, "level.dat");
  FileResult<WorldHeader> header = readWorldHeader(stream, world.size());
  EXPECT_TRUE(stream.close().ok());
  // A failed read yields the same default header as bytes that are no world, so this check tells
  // the two apart.
  EXPECT_TRUE(header.ok());
  return header.ok() ? header.value() : WorldHeader{};
}

TEST(WorldHeaderTest, ReadsTheVersionAndLengthOfAWorldAndNothingElse) {
  struct Case {
    std::string name;
    Bytes bytes;
    WorldHeader header;
  };
  // The expected headers give the length before the version, but the bytes hold the version first,
  // both little-endian: 0x34, 0x12, 0, 0 is the length 0x1234. Byte 8 must be 10, the compound
  // tag, and the length need not match the world's size.
  const std::vector<Case> cases = {
      {"a world", {0x08, 0, 0, 0, 0x34, 0x12, 0, 0, 10, 0}, {true, 0x1234, 8}},
      {"all 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 10}, {true, 0x04030201, 0xFFFFFFFF}},
      {"no root compound", {3, 0, 0, 0, 0, 0, 0, 0, 9, 0}, {}},
      {"gzip", {0x1F, 0x8B, 0, 0, 0, 0, 0, 0, 10}, {}},
      {"eight bytes", {3, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    const WorldHeader header = headerOf(c.bytes);
    EXPECT_EQ(header.isWorld, c.header.isWorld) << c.name;
    EXPECT_EQ(header.storageVersion, c.header.storageVersion) << c.name;
    EXPECT_EQ(header.lengthField, c.header.lengthField) << c.name;
  }
}

}  // namespace
