#pragma once

#include <cstdint>
#include <span>

// CRC-32C (Castagnoli), the checksum of every block and log record of the database, and the
// mask LevelDB puts over a stored checksum so that the checksum of bytes that hold checksums
// themselves is not trivially related to them.
namespace database {

// The checksum of bytes, or of more bytes after those whose checksum is crc.
// Uses the processor's CRC32C instruction where it has one, and tables elsewhere.
std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// For the tests, which hold the two ways to each other: whether crc32c uses the instruction,
// and the way by tables (eight bytes at a time), which every processor has.
bool crc32cUsesInstruction();
std::uint32_t crc32cBySlicing(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

inline constexpr std::uint32_t kCrcMaskDelta = 0xa282ead8u;

inline std::uint32_t maskCrc(std::uint32_t crc) {
  return ((crc >> 15) | (crc << 17)) + kCrcMaskDelta;
}

inline std::uint32_t unmaskCrc(std::uint32_t masked) {
  const std::uint32_t rotated = masked - kCrcMaskDelta;
  return (rotated >> 17) | (rotated << 15);
}

}  // namespace database
