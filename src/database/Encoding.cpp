/*
 * Takes fixed-width integers off the front of a ByteReader's span, and appends integers, varints
 * and byte runs to the end of a Bytes. Each read checks the length before it moves the span, so a
 * failed one consumes nothing.
 */
#include "database/Encoding.h"

namespace database {

std::optional<std::uint8_t> ByteReader::byte() {
  if (bytes_.empty()) {
    return std::nullopt;
  }
  const std::uint8_t value = bytes_[0];
  bytes_ = bytes_.subspan(1);
  return value;
}

std::optional<std::uint32_t> ByteReader::fixed32() {
  if (bytes_.size() < 4) {
    return std::nullopt;
  }
  const std::uint32_t value = fixed32At(bytes_.data());
  bytes_ = bytes_.subspan(4);
  return value;
}

std::optional<std::uint64_t> ByteReader::fixed64() {
  if (bytes_.size() < 8) {
    return std::nullopt;
  }
  const std::uint64_t value = fixed64At(bytes_.data());
  bytes_ = bytes_.subspan(8);
  return value;
}

void putFixed32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void putFixed64(Bytes& out, std::uint64_t value) {
  // The low half goes first, the order in which fixed64At joins the two halves.
  putFixed32(out, static_cast<std::uint32_t>(value));
  putFixed32(out, static_cast<std::uint32_t>(value >> 32));
}

void putVarint32(Bytes& out, std::uint32_t value) {
  // Widening adds no set bits, so at most five bytes come out, as many as varint32 accepts.
  putVarint64(out, value);
}

void putVarint64(Bytes& out, std::uint64_t value) {
  while (value >= 0x80u) {
    // The cast drops all but the low eight bits: 300 gives 0xAC here, then 0x02 after the loop.
    out.push_back(static_cast<std::uint8_t>(value | 0x80u));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void putBytes(Bytes& out, ByteSpan bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void putLengthPrefixed(Bytes& out, ByteSpan bytes) {
  putVarint32(out, static_cast<std::uint32_t>(bytes.size()));
  putBytes(out, bytes);
}

}  // namespace database
