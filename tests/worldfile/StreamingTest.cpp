// The span fast paths of the copy loops against the byte-at-a-time rules they stand in for.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "LoadHere.h"
#include "ScratchFolder.h"
#include "worldfile/ByteStream.h"
#include "worldfile/EditFiles.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagRewriter.h"

namespace {

std::vector<std::size_t> endsByFeeding(std::string_view pattern, const std::string& text) {
  TagMatcher matcher(pattern);
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (matcher.feed(static_cast<unsigned char>(text[i]))) {
      ends.push_back(i);
    }
  }
  return ends;
}

std::vector<std::size_t> endsByScanning(std::string_view pattern, const std::string& text,
                                        std::size_t piece) {
  TagMatcher matcher(pattern);
  std::vector<std::size_t> ends;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    std::span<const std::uint8_t> rest(bytes + at, std::min(piece, text.size() - at));
    while (!rest.empty()) {
      const TagMatcher::Scan scan = matcher.scan(rest);
      at += scan.fed;
      if (scan.matched) {
        ends.push_back(at - 1);
      }
      rest = rest.subspan(scan.fed);
    }
  }
  return ends;
}

// Every text up to six bytes long over the pattern's own bytes and one other, cut into pieces
// of every size: the partial matches that run across pieces and restart are all there.
TEST(StreamingTest, ScanningFindsTheSameTagEndsAsFeedingByteByByte) {
  for (std::string pattern : {"Slot", "id", "aab", "aa", "\xff"}) {
    std::string alphabet = pattern + "x";
    for (std::size_t length = 0; length <= 6; ++length) {
      std::vector<std::size_t> digits(length, 0);
      for (bool more = true; more;) {
        std::string text;
        for (std::size_t d : digits) {
          text.push_back(alphabet[d]);
        }
        const auto expected = endsByFeeding(pattern, text);
        for (std::size_t piece = 1; piece <= std::max<std::size_t>(length, 1); ++piece) {
          ASSERT_EQ(endsByScanning(pattern, text, piece), expected)
              << pattern << " in " << text << " by " << piece;
        }
        more = false;
        for (std::size_t i = 0; i < length && !more; ++i) {
          more = ++digits[i] < alphabet.size();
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

// Reading and writing in spans of every kind of length, mixed with single bytes, copies a
// file of several buffers exactly.
TEST_F(StreamingFilesTest, SpansAndSingleBytesMixFreely) {
  Bytes world(3 * ByteStream::kBufferSize + 5);
  std::uint32_t random = 1;
  for (std::uint8_t& b : world) {
    random = random * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(random >> 16);
  }
  folder.write("in", world);

  EditFiles edit(loaded, "out");
  const FileOutcome outcome = edit.runPass("in", "out", [&](ByteStream& in, ByteStream& out) {
    const std::size_t lengths[] = {1, 7, ByteStream::kBufferSize - 3, 0,
                                   2 * ByteStream::kBufferSize};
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
    // A span longer than the buffer, written while the buffer is part full.
    out.writeByte('!');
    out.writeBytes(world);
  });
  EXPECT_TRUE(outcome.isOk()) << describe(outcome);

  Bytes expected = world;
  expected.push_back('!');
  expected.insert(expected.end(), world.begin(), world.end());
  EXPECT_EQ(folder.read("out"), expected);
}

// Each part of a chosen slot (the "Slot" tag, the slot byte, the value tag, the value bytes)
// lies across the input buffer's edge at some offset.
TEST_F(StreamingFilesTest, RewritesSelectedSlotsAcrossTheBufferEdge) {
  const std::string entry("Slot\x0a-id\x01\x00-Slot\x0b-id\x02\x00", 20);
  const std::string rewritten("Slot\x0a-id\x07\x01-Slot\x0b-id\x02\x00", 20);
  std::array<ValueBytes, 46> values{};
  values[10] = ValueBytes{{7, 1}, 2};
  for (std::size_t offset = 0; offset <= entry.size(); ++offset) {
    // Stray tag starts, but none right before the entry ("SSlot" holds no "Slot").
    std::string filler(ByteStream::kBufferSize - offset, 'x');
    for (std::size_t i = 0; i + 2 < filler.size(); i += 3) {
      filler[i] = i % 2 == 0 ? 'S' : 'i';
    }
    folder.write("in", toBytes(filler + entry + "tail"));
    EditFiles edit(loaded, "out");
    ASSERT_TRUE(rewriteSelected(edit, "in", "out", values, "id").ok());
    EXPECT_EQ(folder.read("out"), toBytes(filler + rewritten + "tail")) << offset;
  }
}

}  // namespace
