#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "worldfile/TagNames.h"

// Integer values as the world file holds them: little-endian, in the width of their tag's type.

// The value of an integer tag of this type from its bytes, the first one lowest: a byte reads
// 0 to 255, the wider types are signed.
constexpr std::int64_t integerValue(std::uint8_t type, std::span<const std::uint8_t> bytes) {
  const std::size_t width = tagtype::integerWidth(type);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) {
    bits |= std::uint64_t{bytes[i]} << (8 * i);
  }
  if (type == tagtype::kByte) {
    return static_cast<std::int64_t>(bits);
  }
  const std::size_t unused = 64 - 8 * width;
  return static_cast<std::int64_t>(bits << unused) >> unused;
}

// The bytes of value, the lowest first: an integer tag of a type holds the first
// integerWidth(type) of them, so a value too wide for its tag keeps its low bytes.
constexpr std::array<std::uint8_t, 8> integerBytes(std::int64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return bytes;
}
