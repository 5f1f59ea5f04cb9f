#pragma once

#include "worldfile/ByteStream.h"
#include "worldfile/TagMatcher.h"

// Reads from the stream until matcher reports its tag complete; the value bytes after it are
// the next ones read. Every byte read on the way, the tag's own included, is written to copyTo
// when there is one. False when the stream ended first. Runs that cannot start the tag are
// taken a buffer at a time.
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
