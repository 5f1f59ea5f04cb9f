#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

#include "worldfile/ByteStream.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagValue.h"

// Reads from the stream until matcher reports a whole tag complete; its value's bytes are the
// next ones read. Every byte read on the way, the tag's own included, is written to copyTo when
// there is one. False when the stream ended first, or a read of it failed (the stream's
// outcome tells which). Runs that cannot start a tag are taken a buffer at a time.
inline bool readPastTag(ByteStream& stream, TagMatcher& matcher, ByteStream* copyTo = nullptr) {
  while (stream.fill()) {
    const std::span<const std::uint8_t> bytes = stream.buffered();
    const TagMatcher::Scan scan = matcher.scan(bytes);
    if (copyTo != nullptr) {
      copyTo->writeBytes(bytes.first(scan.fed));
    }
    stream.take(scan.fed);
    if (scan.matched) {
      return true;
    }
  }
  return false;
}

// Reads the value of the integer tag matcher has just found, in its tag's width, and writes
// its bytes to copyTo when there is one. Its bytes go by the matcher unsearched. None when the
// stream ends inside it, or a read of it fails (the stream's outcome tells which).
inline std::optional<std::int64_t> readInteger(ByteStream& stream, TagMatcher& matcher,
                                               ByteStream* copyTo = nullptr) {
  assert(tagtype::isInteger(matcher.type()));
  std::array<std::uint8_t, 8> bytes{};
  const std::size_t width = tagtype::integerWidth(matcher.type());
  for (std::size_t i = 0; i < width; ++i) {
    const int byte = stream.readByte();
    if (byte == ByteStream::kEndOfFile) {
      return std::nullopt;
    }
    matcher.pass(byte);
    if (copyTo != nullptr) {
      copyTo->writeByte(byte);
    }
    bytes[i] = static_cast<std::uint8_t>(byte);
  }
  return integerValue(matcher.type(), bytes);
}
