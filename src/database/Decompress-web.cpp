// The web page's unpacking of table blocks: the module has no zlib or zstd built in, and hands
// each block to the page (web/block-unpacking.js, with fflate and fzstd), which unpacks it at
// once. The page gives the module its unpacker as Module.zorvUnpackBlock; a module without one
// (a page that did not load it) reads only blocks that are not compressed.

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "database/Decompress.h"
#include "platform/Errors.h"

namespace database {

namespace {

// What zorvUnpackBlock answers instead of a size.
constexpr int kDamaged = -1;
constexpr int kNotBuiltIn = -2;
constexpr int kOutOfMemory = -3;

// The compressions as the page numbers them (BlockUnpacking.Compression).
int pageNumberOf(BlockCompression compression) {
  switch (compression) {
    case BlockCompression::zlib:
      return 1;
    case BlockCompression::rawDeflate:
      return 2;
    case BlockCompression::zstd:
      return 3;
    case BlockCompression::none:
      break;
  }
  return 0;
}

// Unpacks the block in the page and keeps its bytes there until takeUnpacked: their size, or
// one of the answers above. (The page's JavaScript, which clang-format would take for C++.)
// clang-format off
EM_JS(int, unpackInPage, (int compression, const std::uint8_t* packed, std::size_t size,
                          std::size_t limit), {
  Module.zorvUnpacked = null;
  if (typeof Module.zorvUnpackBlock !== "function") {
    return -2;
  }
  const bytes = HEAPU8.slice(packed, packed + size);
  const unpacked = Module.zorvUnpackBlock(compression, bytes, limit);
  if (!(unpacked instanceof Uint8Array)) {
    return unpacked === "not built in" ? -2 : unpacked === "out of memory" ? -3 : -1;
  }
  Module.zorvUnpacked = unpacked;
  return unpacked.length;
});

// Copies the bytes unpackInPage kept into the room at into, which holds all of them.
EM_JS(void, takeUnpacked, (std::uint8_t* into), {
  HEAPU8.set(Module.zorvUnpacked, into);
  Module.zorvUnpacked = null;
});
// clang-format on

}  // namespace

bool canUnpack(BlockCompression compression) {
  (void)compression;
  return true;  // what the page has not loaded is told when a block needs it
}

platform::Result<Bytes> unpack(BlockCompression compression, ByteSpan packed, std::size_t limit) {
  if (compression == BlockCompression::none) {
    return Bytes(packed.begin(), packed.end());
  }
  // The size comes back as an int.
  const std::size_t pageLimit = std::min<std::size_t>(limit, std::numeric_limits<int>::max());
  const int size = unpackInPage(pageNumberOf(compression), packed.data(), packed.size(), pageLimit);
  switch (size) {
    case kDamaged:
      return platform::Error{platform::kNotADatabase};
    case kNotBuiltIn:
      return platform::Error{platform::kCompressionNotBuiltIn};
    case kOutOfMemory:
      return platform::Error{ENOMEM};
    default:
      break;
  }
  Bytes unpacked(static_cast<std::size_t>(size));
  takeUnpacked(unpacked.data());
  return unpacked;
}

}  // namespace database
