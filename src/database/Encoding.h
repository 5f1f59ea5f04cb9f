#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The number forms of LevelDB's files: fixed-width little-endian integers and varints (seven
// bits a byte, low bits first, the top bit set on every byte but the last).
namespace database {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline std::uint32_t fixed32At(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

inline std::uint64_t fixed64At(const std::uint8_t* bytes) {
  return std::uint64_t{fixed32At(bytes)} | std::uint64_t{fixed32At(bytes + 4)} << 32;
}

inline std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline ByteSpan asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Takes numbers and runs of bytes off the front of some bytes; nothing when they end too soon
// or a varint runs on too long, and the reader then stands where it was.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  bool empty() const { return bytes_.empty(); }
  std::size_t left() const { return bytes_.size(); }
  ByteSpan rest() const { return bytes_; }

  std::optional<std::uint8_t> byte();
  std::optional<std::uint32_t> fixed32();
  std::optional<std::uint64_t> fixed64();
  // At most 5 bytes; bits above the 32nd are dropped, as LevelDB drops them.
  std::optional<std::uint32_t> varint32() { return varint<std::uint32_t, 5>(); }
  // At most 10 bytes.
  std::optional<std::uint64_t> varint64() { return varint<std::uint64_t, 10>(); }
  std::optional<ByteSpan> bytes(std::size_t count);
  // A varint32 length, then that many bytes.
  std::optional<ByteSpan> lengthPrefixed();

 private:
  template <typename Number, std::size_t kMaxBytes>
  std::optional<Number> varint();

  ByteSpan bytes_;
};

// The varints and runs of bytes are here, to be inlined: the readers of tables, logs and the
// MANIFEST take one for almost every field, most of them a single byte long.

template <typename Number, std::size_t kMaxBytes>
inline std::optional<Number> ByteReader::varint() {
  if (!bytes_.empty() && bytes_[0] < 0x80u) {
    const Number value = bytes_[0];
    bytes_ = bytes_.subspan(1);
    return value;
  }
  Number value = 0;
  for (std::size_t i = 0; i < kMaxBytes && i < bytes_.size(); ++i) {
    const Number part = bytes_[i];
    value |= (part & 0x7fu) << (7 * i);
    if ((part & 0x80u) == 0) {
      bytes_ = bytes_.subspan(i + 1);
      return value;
    }
  }
  return std::nullopt;
}

inline std::optional<ByteSpan> ByteReader::bytes(std::size_t count) {
  if (bytes_.size() < count) {
    return std::nullopt;
  }
  const ByteSpan taken = bytes_.first(count);
  bytes_ = bytes_.subspan(count);
  return taken;
}

inline std::optional<ByteSpan> ByteReader::lengthPrefixed() {
  const ByteSpan before = bytes_;
  const std::optional<std::uint32_t> length = varint32();
  std::optional<ByteSpan> taken = length ? bytes(*length) : std::nullopt;
  if (!taken) {
    bytes_ = before;
  }
  return taken;
}

void putFixed32(Bytes& out, std::uint32_t value);
void putFixed64(Bytes& out, std::uint64_t value);
void putVarint32(Bytes& out, std::uint32_t value);
void putVarint64(Bytes& out, std::uint64_t value);
void putBytes(Bytes& out, ByteSpan bytes);
// A varint32 length, then the bytes.
void putLengthPrefixed(Bytes& out, ByteSpan bytes);

}  // namespace database
