#include "database/Crc32c.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "database/Encoding.h"

namespace {

using database::asBytes;
using database::crc32c;
using database::crc32cBySlicing;

using Crc32cFunction = std::uint32_t (*)(std::span<const std::uint8_t>, std::uint32_t);

std::vector<std::uint8_t> bytesWhere(std::size_t size, std::uint8_t (*at)(std::size_t)) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = at(i);
  }
  return bytes;
}

// The check value of CRC-32C, and the vectors of RFC 3720 (iSCSI), B.4, by both ways: crc32c
// (the processor's instruction where it has one) and the tables.
TEST(Crc32cTest, GivesTheKnownValues) {
  for (const Crc32cFunction crc : {Crc32cFunction{crc32c}, Crc32cFunction{crc32cBySlicing}}) {
    EXPECT_EQ(crc(asBytes("123456789"), 0), 0xe3069283u);
    EXPECT_EQ(crc(bytesWhere(32, [](std::size_t) -> std::uint8_t { return 0; }), 0), 0x8a9136aau);
    EXPECT_EQ(crc(bytesWhere(32, [](std::size_t) -> std::uint8_t { return 0xff; }), 0),
              0x62a8ab43u);
    EXPECT_EQ(crc(bytesWhere(32, [](std::size_t i) { return static_cast<std::uint8_t>(i); }), 0),
              0x46dd794eu);
    EXPECT_EQ(
        crc(bytesWhere(32, [](std::size_t i) { return static_cast<std::uint8_t>(31 - i); }), 0),
        0x113fdb5cu);
    EXPECT_EQ(crc({}, 0), 0u);
    EXPECT_EQ(crc({}, 0x12345678u), 0x12345678u);
  }
}

// An x86-64 processor with SSE 4.2 (every one the tests run on) has the instruction, and then
// the tests above and below hold it to the tables; elsewhere crc32c is the tables.
TEST(Crc32cTest, UsesTheInstructionWhereTheProcessorHasIt) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(database::crc32cUsesInstruction(), __builtin_cpu_supports("sse4.2") != 0);
#else
  EXPECT_FALSE(database::crc32cUsesInstruction());
#endif
}

// Random bytes of every length up to a few eight-byte groups past the tables' and the
// instruction's steps, from every start within eight bytes, and going on from an earlier value.
TEST(Crc32cTest, TheInstructionAndTheTablesAgreeAtEveryLengthAndStart) {
  std::mt19937 random(20260711);
  std::vector<std::uint8_t> bytes(8 + 300);
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  const std::span<const std::uint8_t> all(bytes);
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; length <= 300; ++length) {
      const std::span<const std::uint8_t> part = all.subspan(start, length);
      const auto earlier = static_cast<std::uint32_t>(random());
      ASSERT_EQ(crc32c(part), crc32cBySlicing(part)) << start << " " << length;
      ASSERT_EQ(crc32c(part, earlier), crc32cBySlicing(part, earlier)) << start << " " << length;
    }
  }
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
