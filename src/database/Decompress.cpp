#include "database/Decompress.h"

#include "platform/Errors.h"

namespace database {

namespace {

constexpr std::uint8_t kNoCompression = 0;
constexpr std::uint8_t kZlibOrZstd = 2;
constexpr std::uint8_t kRawDeflate = 4;

// A zstd frame's magic number, as it stands at the frame's start: 0xFD2FB528 little-endian.
bool startsAZstdFrame(ByteSpan contents) {
  return contents.size() >= 4 && contents[0] == 0x28 && contents[1] == 0xb5 &&
         contents[2] == 0x2f && contents[3] == 0xfd;
}

}  // namespace

platform::Result<BlockCompression> compressionOf(std::uint8_t typeByte, ByteSpan contents) {
  switch (typeByte) {
    case kNoCompression:
      return BlockCompression::none;
    case kZlibOrZstd:
      // Anything but a zstd frame is taken for zlib, whose own header check then judges it.
      return startsAZstdFrame(contents) ? BlockCompression::zstd : BlockCompression::zlib;
    case kRawDeflate:
      return BlockCompression::rawDeflate;
    default:
      return platform::Error{platform::kUnknownCompression};
  }
}

}  // namespace database
