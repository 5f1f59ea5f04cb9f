#pragma once

#include "worldfile/ByteStream.h"
#include "worldfile/TagMatcher.h"

// Reads from the stream until matcher reports its tag complete; the value bytes after it are
// the next ones read. False when the stream ended first. Runs that cannot start the tag are
// skipped a buffer at a time.
inline bool readPastTag(ByteStream& stream, TagMatcher& matcher) {
  while (stream.fill()) {
    const TagMatcher::Scan scan = matcher.scan(stream.buffered());
    stream.take(scan.fed);
    if (scan.matched) {
      return true;
    }
  }
  return false;
}
