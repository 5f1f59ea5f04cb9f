// The span fast paths of the copy loops against the byte-at-a-time rules they stand in for.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "LoadHere.h"
#include "ScratchFolder.h"
#include "TagBuilder.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagRewriter.h"

namespace {

using Ends = std::vector<std::pair<std::size_t, std::size_t>>;  // name's last byte, field

Ends endsByFeeding(TagMatcher matcher, const std::string& text) {
  Ends ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (matcher.feed(static_cast<unsigned char>(text[i]))) {
      ends.emplace_back(i, matcher.field());
    }
  }
  return ends;
}

Ends endsByScanning(TagMatcher matcher, const std::string& text, std::size_t piece) {
  Ends ends;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    std::span<const std::uint8_t> rest(bytes + at, std::min(piece, text.size() - at));
    while (!rest.empty()) {
      const TagMatcher::Scan scan = matcher.scan(rest);
      at += scan.fed;
      if (scan.matched) {
        ends.emplace_back(at - 1, matcher.field());
      }
      rest = rest.subspan(scan.fed);
    }
  }
  return ends;
}

// Every text up to some length over the bytes of the names' heads and names, cut into pieces of
// every size: partial names, heads and look-behind that run across pieces are all there, for one
// name, a name of one byte, names that start alike and names that start differently.
TEST(StreamingTest, ScanningFindsTheSameTagsAsFeedingByteByByte) {
  static constexpr TagField kAb{"ab", {1, 2}};
  static constexpr TagField kAc{"ac", {2}};
  static constexpr TagField kBa{"ba", {1}};
  static constexpr TagField kA{"a", {1}};
  const struct {
    TagMatcher matcher;
    std::string alphabet;
    std::size_t longest;
  } cases[] = {
      {TagMatcher(kAb), std::string("\0\1\2ab", 5), 7},
      {TagMatcher({kAb, kAc}), std::string("\0\2abc", 5), 7},
      {TagMatcher({kAb, kBa}), std::string("\0\1\2ab", 5), 7},
      {TagMatcher(kA), std::string("\0\1ax", 4), 6},
  };
  for (const auto& c : cases) {
    for (std::size_t length = 0; length <= c.longest; ++length) {
      std::vector<std::size_t> digits(length, 0);
      for (bool more = true; more;) {
        std::string text;
        for (std::size_t d : digits) {
          text.push_back(c.alphabet[d]);
        }
        const Ends expected = endsByFeeding(c.matcher, text);
        for (std::size_t piece = 1; piece <= std::max<std::size_t>(length, 1); ++piece) {
          ASSERT_EQ(endsByScanning(c.matcher, text, piece), expected)
              << "in " << ::testing::PrintToString(text) << " by " << piece;
        }
        more = false;
        for (std::size_t i = 0; i < length && !more; ++i) {
          more = ++digits[i] < c.alphabet.size();
          if (!more) {
            digits[i] = 0;
          }
        }
      }
    }
  }
}

class StreamingFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  InsideFolder inside{folder};
  LoadedWorld loaded = loadHere();
};

// Bytes of several buffers, none alike nearby.
Bytes randomBytes(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t random = 1;
  for (std::uint8_t& b : bytes) {
    random = random * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(random >> 16);
  }
  return bytes;
}

// Copies in to out in spans of every kind of length mixed with single bytes, then writes '!'
// and tail, a span longer than the buffer, while the buffer is part full.
void copyMixed(ByteStream& in, ByteStream& out, const Bytes& tail) {
  const std::size_t lengths[] = {1, 7, ByteStream::kBufferSize - 3, 0, 2 * ByteStream::kBufferSize};
  for (std::size_t round = 0;; ++round) {
    if (round % 2 == 0) {
      int byte = in.readByte();
      if (byte == ByteStream::kEndOfFile) {
        break;
      }
      out.writeByte(byte);
      continue;
    }
    if (!in.fill()) {
      break;
    }
    std::span<const std::uint8_t> bytes = in.buffered();
    bytes = bytes.first(std::min(bytes.size(), lengths[round / 2 % 5]));
    out.writeBytes(bytes);
    in.take(bytes.size());
  }
  out.writeByte('!');
  out.writeBytes(tail);
}

Bytes mixedCopyOf(const Bytes& world) {
  Bytes expected = world;
  expected.push_back('!');
  expected.insert(expected.end(), world.begin(), world.end());
  return expected;
}

// Reading and writing in spans of every kind of length, mixed with single bytes, copies a
// file of several buffers exactly.
TEST_F(StreamingFilesTest, SpansAndSingleBytesMixFreely) {
  const Bytes world = randomBytes(3 * ByteStream::kBufferSize + 5);
  folder.write("in", world);

  EditFiles edit(loaded, "out");
  const FileOutcome outcome = edit.runPass("in", "out", [&](ByteStream& in, ByteStream& out) {
    copyMixed(in, out, world);
    return FileOutcome();
  });
  EXPECT_TRUE(outcome.ok()) << describe(outcome);
  EXPECT_EQ(folder.read("out"), mixedCopyOf(world));
}

// A stream over bytes in memory reads and writes as one over a file does, and puts bytes in
// place of those written already, whether they are still in its buffer or handed on, with the
// bytes after them following where they were.
TEST(StreamingMemoryTest, ReadsWritesAndOverwritesAsAFileStreamDoes) {
  const Bytes world = randomBytes(3 * ByteStream::kBufferSize + 5);
  Bytes written;
  ByteStream in = ByteStream::reading(world, "in");
  ByteStream out = ByteStream::writingInto(written, "out");
  copyMixed(in, out, world);
  const std::uint8_t marks[] = {'a', 'b', 'c'};
  out.overwrite(ByteStream::kBufferSize - 1, marks);  // handed on, across the buffer's edge
  out.overwrite(out.position() - 3, marks);           // still in the buffer
  out.writeByte('$');
  EXPECT_TRUE(in.close().ok());
  EXPECT_TRUE(out.close().ok());

  Bytes expected = mixedCopyOf(world);
  std::copy(std::begin(marks), std::end(marks), expected.begin() + ByteStream::kBufferSize - 1);
  std::copy(std::begin(marks), std::end(marks), expected.end() - 3);
  expected.push_back('$');
  EXPECT_EQ(written, expected);

  ByteStream nothing = ByteStream::reading({}, "empty");
  EXPECT_EQ(nothing.readByte(), ByteStream::kEndOfFile);
  EXPECT_FALSE(nothing.fill());
  EXPECT_TRUE(nothing.close().ok());
}

// Each part of a chosen slot (the "Slot" tag, its value, the id tag, its value) lies across the
// input buffer's edge at some offset.
TEST_F(StreamingFilesTest, RewritesSelectedSlotsAcrossTheBufferEdge) {
  const Bytes entry = TagBuilder()
                          .byteTag("Slot", 10)
                          .shortTag("id", 1)
                          .byteTag("Slot", 11)
                          .shortTag("id", 2)
                          .bytes();
  const Bytes rewritten = TagBuilder()
                              .byteTag("Slot", 10)
                              .shortTag("id", 0x107)
                              .byteTag("Slot", 11)
                              .shortTag("id", 2)
                              .bytes();
  std::array<NewValue, 46> values{};
  values[10] = 0x107;
  for (std::size_t offset = 0; offset <= entry.size(); ++offset) {
    // Stray starts of the names in the filler before the entry.
    std::string filler(ByteStream::kBufferSize - offset, 'x');
    for (std::size_t i = 0; i + 2 < filler.size(); i += 3) {
      filler[i] = i % 2 == 0 ? 'S' : 'i';
    }
    Bytes input = toBytes(filler);
    input.insert(input.end(), entry.begin(), entry.end());
    Bytes expected = toBytes(filler);
    expected.insert(expected.end(), rewritten.begin(), rewritten.end());
    folder.write("in", input);
    EditFiles edit(loaded, "out");
    ASSERT_TRUE(rewriteSelected(edit, "in", "out", values, tags::kId).ok());
    EXPECT_EQ(folder.read("out"), expected) << offset;
  }
}

}  // namespace
