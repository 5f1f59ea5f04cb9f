// The unpacking of table blocks with zlib, and with zstd where the build has it
// (ZORV_WITH_ZSTD: the Windows build has no zstd to link).

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "database/Decompress.h"
#include "platform/Errors.h"

#if ZORV_WITH_ZSTD
#include <zstd.h>
#endif

namespace database {

namespace {

// Room for the unpacked bytes, grown as they come, up to limit.
class Unpacked {
 public:
  explicit Unpacked(std::size_t limit) : limit_(limit) {}

  // Room after the bytes so far; empty when the limit is reached.
  std::span<std::uint8_t> room() {
    if (used_ == bytes_.size()) {
      const std::size_t grown = std::min(limit_, std::max<std::size_t>(4096, bytes_.size() * 2));
      bytes_.resize(grown);
    }
    // zlib counts its room in 32 bits.
    const std::size_t size =
        std::min<std::size_t>(bytes_.size() - used_, std::numeric_limits<uInt>::max());
    return {bytes_.data() + used_, size};
  }
  void used(std::size_t count) { used_ += count; }
  Bytes take() {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  std::size_t limit_;
  Bytes bytes_;
  std::size_t used_ = 0;
};

platform::Result<Bytes> inflateBlock(ByteSpan packed, std::size_t limit, bool withHeader) {
  if (packed.size() > std::numeric_limits<uInt>::max()) {
    return platform::Error{platform::kNotADatabase};
  }
  z_stream stream{};
  // zlib's window of 32 KiB; a negative size for raw deflate, which has no header.
  if (inflateInit2(&stream, withHeader ? 15 : -15) != Z_OK) {
    return platform::Error{ENOMEM};
  }
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  Unpacked out(limit);
  int result = Z_OK;
  while (result == Z_OK) {
    std::span<std::uint8_t> room = out.room();
    if (room.empty()) {
      break;  // more than a block can hold
    }
    stream.next_out = room.data();
    stream.avail_out = static_cast<uInt>(room.size());
    result = inflate(&stream, Z_NO_FLUSH);
    out.used(room.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (result == Z_MEM_ERROR) {
    return platform::Error{ENOMEM};
  }
  if (result != Z_STREAM_END) {
    return platform::Error{platform::kNotADatabase};
  }
  return out.take();
}

#if ZORV_WITH_ZSTD
platform::Result<Bytes> unpackZstd(ByteSpan packed, std::size_t limit) {
  ZSTD_DStream* stream = ZSTD_createDStream();
  if (stream == nullptr) {
    return platform::Error{ENOMEM};
  }
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  Unpacked out(limit);
  std::size_t result = 1;
  bool damaged = false;
  while (result != 0) {
    std::span<std::uint8_t> room = out.room();
    if (room.empty()) {
      damaged = true;
      break;
    }
    ZSTD_outBuffer into{room.data(), room.size(), 0};
    result = ZSTD_decompressStream(stream, &into, &in);
    out.used(into.pos);
    if (ZSTD_isError(result) != 0 || (in.pos == in.size && into.pos < into.size && result != 0)) {
      damaged = true;  // an error, or the input ended inside the frame
      break;
    }
  }
  ZSTD_freeDStream(stream);
  if (damaged) {
    return platform::Error{platform::kNotADatabase};
  }
  return out.take();
}
#endif

}  // namespace

bool canUnpack(BlockCompression compression) {
#if ZORV_WITH_ZSTD
  (void)compression;
  return true;
#else
  return compression != BlockCompression::zstd;
#endif
}

platform::Result<Bytes> unpack(BlockCompression compression, ByteSpan packed, std::size_t limit) {
  switch (compression) {
    case BlockCompression::zlib:
      return inflateBlock(packed, limit, true);
    case BlockCompression::rawDeflate:
      return inflateBlock(packed, limit, false);
    case BlockCompression::zstd:
#if ZORV_WITH_ZSTD
      return unpackZstd(packed, limit);
#else
      break;
#endif
    case BlockCompression::none:
      return Bytes(packed.begin(), packed.end());
  }
  return platform::Error{platform::kCompressionNotBuiltIn};
}

}  // namespace database
