#include "database/Crc32c.h"

#include <array>
#include <cstring>

// x86-64 processors since 2008 have an instruction for this very checksum (SSE 4.2), four times
// as fast as the tables below: reading a world with a large live log went mostly into checking
// the log's records. The function that uses it alone is compiled for SSE 4.2, and chosen at run
// time, so that the tool still runs on an older processor. Other processors (ARM's CRC
// instructions wait until the tool is built and tested on ARM) and the web page take the
// tables.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZORV_CRC32C_BY_INSTRUCTION 1
#include <nmmintrin.h>
#endif

namespace database {

namespace {

// The reflected Castagnoli polynomial.
constexpr std::uint32_t kPolynomial = 0x82f63b78u;

// tables[0] is the classic one-byte table; tables[k] steps a byte that stands k bytes before the
// end of an 8-byte group, so that eight bytes are taken at once ("slicing by 8").
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
  Tables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) != 0 ? (crc >> 1) ^ kPolynomial : crc >> 1;
    }
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[k - 1][byte];
      tables[k][byte] = (previous >> 8) ^ tables[0][previous & 0xffu];
    }
  }
  return tables;
}

constexpr Tables kTables = makeTables();

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

#if defined(ZORV_CRC32C_BY_INSTRUCTION)
__attribute__((target("sse4.2"))) std::uint32_t crc32cByInstruction(
    std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  std::uint64_t state = ~crc;
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  // The instruction takes the eight bytes as a little-endian number, as x86 loads them; memcpy
  // because the bytes may start anywhere.
  for (; left >= 8; left -= 8, next += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, next, sizeof eight);
    state = _mm_crc32_u64(state, eight);
  }
  auto state32 = static_cast<std::uint32_t>(state);
  for (; left > 0; --left, ++next) {
    state32 = _mm_crc32_u8(state32, *next);
  }
  return ~state32;
}
#endif

using Crc32cFunction = std::uint32_t (*)(std::span<const std::uint8_t>, std::uint32_t);

Crc32cFunction chooseCrc32c() {
#if defined(ZORV_CRC32C_BY_INSTRUCTION)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse4.2")) {
    return crc32cByInstruction;
  }
#endif
  return crc32cBySlicing;
}

// Chosen on the first checksum, not while the program starts, so that no other start-up code
// can come before the choice.
Crc32cFunction chosenCrc32c() {
  static const Crc32cFunction chosen = chooseCrc32c();
  return chosen;
}

}  // namespace

std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return chosenCrc32c()(bytes, crc);
}

bool crc32cUsesInstruction() {
  return chosenCrc32c() != crc32cBySlicing;
}

std::uint32_t crc32cBySlicing(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  std::uint32_t state = ~crc;
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left >= 8) {
    const std::uint32_t low = littleEndian32(next) ^ state;
    const std::uint32_t high = littleEndian32(next + 4);
    state = kTables[7][low & 0xffu] ^ kTables[6][(low >> 8) & 0xffu] ^
            kTables[5][(low >> 16) & 0xffu] ^ kTables[4][low >> 24] ^ kTables[3][high & 0xffu] ^
            kTables[2][(high >> 8) & 0xffu] ^ kTables[1][(high >> 16) & 0xffu] ^
            kTables[0][high >> 24];
    next += 8;
    left -= 8;
  }
  for (; left > 0; --left, ++next) {
    state = (state >> 8) ^ kTables[0][(state ^ *next) & 0xffu];
  }
  return ~state;
}

}  // namespace database
