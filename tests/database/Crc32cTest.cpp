#include "database/Crc32c.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "database/Encoding.h"

namespace {

using database::asBytes;
using database::crc32c;

std::vector<std::uint8_t> bytesWhere(std::size_t size, std::uint8_t (*at)(std::size_t)) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = at(i);
  }
  return bytes;
}

// The check value of CRC-32C, and the vectors of RFC 3720 (iSCSI), B.4.
TEST(Crc32cTest, GivesTheKnownValues) {
  EXPECT_EQ(crc32c(asBytes("123456789")), 0xe3069283u);
  EXPECT_EQ(crc32c(bytesWhere(32, [](std::size_t) -> std::uint8_t { return 0; })), 0x8a9136aau);
  EXPECT_EQ(crc32c(bytesWhere(32, [](std::size_t) -> std::uint8_t { return 0xff; })), 0x62a8ab43u);
  EXPECT_EQ(crc32c(bytesWhere(32, [](std::size_t i) { return static_cast<std::uint8_t>(i); })),
            0x46dd794eu);
  EXPECT_EQ(crc32c(bytesWhere(32, [](std::size_t i) { return static_cast<std::uint8_t>(31 - i); })),
            0x113fdb5cu);
  EXPECT_EQ(crc32c({}), 0u);
}

// Eight bytes at a time and one at a time give the same, from any start and for any length.
TEST(Crc32cTest, GoesOnFromAnEarlierValueAtAnyLength) {
  const std::vector<std::uint8_t> bytes =
      bytesWhere(100, [](std::size_t i) { return static_cast<std::uint8_t>(i * 37 + 11); });
  const std::span<const std::uint8_t> all(bytes);
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    EXPECT_EQ(crc32c(all.subspan(split), crc32c(all.first(split))), crc32c(all)) << split;
  }
  EXPECT_EQ(crc32c(asBytes(" world"), crc32c(asBytes("hello"))), crc32c(asBytes("hello world")));
}

TEST(Crc32cTest, TheMaskIsUndoneAndChangesTheValue) {
  const std::uint32_t crc = crc32c(asBytes("foo"));
  EXPECT_NE(database::maskCrc(crc), crc);
  EXPECT_NE(database::maskCrc(database::maskCrc(crc)), crc);
  EXPECT_EQ(database::unmaskCrc(database::maskCrc(crc)), crc);
  EXPECT_EQ(database::unmaskCrc(database::unmaskCrc(database::maskCrc(database::maskCrc(crc)))),
            crc);
}

}  // namespace
