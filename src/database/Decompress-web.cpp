// The web page's unpacking of table blocks: the page has no zlib or zstd built in yet, so every
// compressed block is one this build cannot read.

#include "database/Decompress.h"
#include "platform/Errors.h"

namespace database {

bool canUnpack(BlockCompression compression) {
  return compression == BlockCompression::none;
}

platform::Result<Bytes> unpack(BlockCompression compression, ByteSpan packed, std::size_t limit) {
  (void)limit;
  if (compression == BlockCompression::none) {
    return Bytes(packed.begin(), packed.end());
  }
  return platform::Error{platform::kCompressionNotBuiltIn};
}

}  // namespace database
