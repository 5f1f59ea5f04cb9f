#pragma once

#include <cstddef>
#include <cstdint>

#include "database/Encoding.h"
#include "platform/Result.h"

// How the blocks of a world's tables are compressed, and their unpacking. The byte after each
// block says how: 0 not at all, 2 zlib (with its 2-byte header) or zstd, told apart by their
// first bytes, 4 raw deflate. Stock LevelDB's 1 (snappy) no world uses.
//
// The unpacking itself is one form per build: Decompress-zlib.cpp with zlib, and zstd where
// the build has it (ZORV_WITH_ZSTD); Decompress-web.cpp for the web page, which hands each
// block to the page's own unpacking (web/block-unpacking.js).
namespace database {

enum class BlockCompression { none, zlib, rawDeflate, zstd };

// The compression of a block from its type byte and contents; kUnknownCompression for a type
// byte this tool does not know.
platform::Result<BlockCompression> compressionOf(std::uint8_t typeByte, ByteSpan contents);

// Whether this build can unpack blocks compressed so.
bool canUnpack(BlockCompression compression);

// The block's bytes, unpacked (never called for none): kCompressionNotBuiltIn where this build
// cannot unpack it, kNotADatabase when the packed bytes are damaged or would unpack to more
// than limit bytes.
platform::Result<Bytes> unpack(BlockCompression compression, ByteSpan packed, std::size_t limit);

}  // namespace database
