#pragma once

#include "worldfile/ByteStream.h"
#include "worldfile/TagMatcher.h"

// Reads from the stream until matcher reports its tag complete; the value bytes after it are
// the next ones read. False when the stream ended first.
inline bool readPastTag(ByteStream& stream, TagMatcher& matcher) {
  for (;;) {
    int byte = stream.readByte();
    if (byte == ByteStream::kEndOfFile) {
      return false;
    }
    if (matcher.feed(byte)) {
      return true;
    }
  }
}
