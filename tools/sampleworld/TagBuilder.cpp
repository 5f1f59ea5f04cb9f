/*
 * Appends tags to a growing byte buffer and, at the end of the code, wraps finished tags into a
 * whole world file. A named tag starts with head(), which writes its type and name; the value
 * follows, so bytes land in call order. Nothing tracks open compounds or compares a list's
 * declared count with what follows: the caller supplies the elements and each matching end().
 */
#include "TagBuilder.h"

#include <bit>

// Bytes above width are dropped: 300 in 2 bytes gives 2C 01, and in 1 byte just 2C. width must
// stay at 8 or below, as a shift by 64 or more is undefined.
TagBuilder& TagBuilder::littleEndian(std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return *this;
}

TagBuilder& TagBuilder::head(std::uint8_t type, std::string_view name, std::uint16_t length) {
  bytes_.push_back(type);
  littleEndian(length, 2);
  return raw(name);
}

// The cast wraps for names over 65535 bytes: one of 65536 bytes gets length 0, yet all its bytes
// follow.
TagBuilder& TagBuilder::head(std::uint8_t type, std::string_view name) {
  return head(type, name, static_cast<std::uint16_t>(name.size()));
}

TagBuilder& TagBuilder::raw(std::initializer_list<std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// bytes must not view this builder's own buffer, because a vector can't insert a range of itself.
TagBuilder& TagBuilder::raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TagBuilder& TagBuilder::raw(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TagBuilder& TagBuilder::integerTag(Type type, std::string_view name, std::int64_t value) {
  // Indexed by the type's value, so kShort (2) picks 2 bytes; a type above kLong would read past
  // the end.
  static constexpr int kWidths[] = {0, 1, 2, 4, 8};
  head(type, name);
  return littleEndian(static_cast<std::uint64_t>(value), kWidths[type]);
}

TagBuilder& TagBuilder::byteTag(std::string_view name, std::int64_t value) {
  return integerTag(kByte, name, value);
}

TagBuilder& TagBuilder::shortTag(std::string_view name, std::int64_t value) {
  return integerTag(kShort, name, value);
}

TagBuilder& TagBuilder::intTag(std::string_view name, std::int64_t value) {
  return integerTag(kInt, name, value);
}

TagBuilder& TagBuilder::longTag(std::string_view name, std::int64_t value) {
  return integerTag(kLong, name, value);
}

TagBuilder& TagBuilder::stringTag(std::string_view name, std::string_view text) {
  head(kString, name);
  // The length counts bytes, not characters, and keeps just its low 16 bits, while raw() writes
  // the whole text.
  littleEndian(text.size(), 2);
  return raw(text);
}

TagBuilder& TagBuilder::floatTag(std::string_view name, float value) {
  return floatBitsTag(name, std::bit_cast<std::uint32_t>(value));
}

TagBuilder& TagBuilder::doubleTag(std::string_view name, double value) {
  return doubleBitsTag(name, std::bit_cast<std::uint64_t>(value));
}

// Takes the bits as an integer, so no floating-point conversion can alter a NaN's payload.
TagBuilder& TagBuilder::floatBitsTag(std::string_view name, std::uint32_t bits) {
  head(kFloat, name);
  return littleEndian(bits, 4);
}

TagBuilder& TagBuilder::doubleBitsTag(std::string_view name, std::uint64_t bits) {
  head(kDouble, name);
  return littleEndian(bits, 8);
}

TagBuilder& TagBuilder::byteArrayTag(std::string_view name,
                                     std::initializer_list<std::uint8_t> values) {
  head(kByteArray, name);
  littleEndian(values.size(), 4);
  return raw(values);
}

TagBuilder& TagBuilder::intArrayTag(std::string_view name,
                                    std::initializer_list<std::int32_t> values) {
  head(kIntArray, name);
  // Counts elements, not bytes: two values store 2 here and then take 8 bytes.
  littleEndian(values.size(), 4);
  for (std::int32_t value : values) {
    littleEndian(static_cast<std::uint32_t>(value), 4);
  }
  return *this;
}

TagBuilder& TagBuilder::longArrayTag(std::string_view name,
                                     std::initializer_list<std::int64_t> values) {
  head(kLongArray, name);
  littleEndian(values.size(), 4);
  for (std::int64_t value : values) {
    littleEndian(static_cast<std::uint64_t>(value), 8);
  }
  return *this;
}

TagBuilder& TagBuilder::listTag(std::string_view name, std::uint8_t elementType,
                                std::uint32_t count) {
  head(kList, name);
  bytes_.push_back(elementType);
  return littleEndian(count, 4);
}

TagBuilder& TagBuilder::floatListTag(std::string_view name, std::initializer_list<float> values) {
  head(kList, name);
  bytes_.push_back(kFloat);
  littleEndian(values.size(), 4);
  for (float value : values) {
    littleEndian(std::bit_cast<std::uint32_t>(value), 4);
  }
  return *this;
}

TagBuilder& TagBuilder::compoundListTag(std::string_view name, std::size_t count) {
  head(kList, name);
  bytes_.push_back(kCompound);
  return littleEndian(count, 4);
}

TagBuilder& TagBuilder::compoundTag(std::string_view name) {
  return head(kCompound, name);
}

TagBuilder& TagBuilder::end() {
  bytes_.push_back(kEnd);
  return *this;
}

namespace {

// Tags of 5 bytes give length 9 and a 17-byte file when closed, or 8 and 16 when cut, so the
// header matches the bytes present either way.
std::vector<std::uint8_t> fileOf(const TagBuilder& tags, std::uint32_t storageVersion,
                                 bool closed) {
  TagBuilder file;
  file.littleEndian(storageVersion, 4);
  // The root compound's head (3 bytes), the tags and the root's end.
  file.littleEndian(3 + tags.bytes().size() + (closed ? 1 : 0), 4);
  file.compoundTag("");
  file.raw(tags.bytes());
  if (closed) {
    file.end();
  }
  return file.bytes();
}

}  // namespace

std::vector<std::uint8_t> worldFileOf(const TagBuilder& tags, std::uint32_t storageVersion) {
  return fileOf(tags, storageVersion, true);
}

std::vector<std::uint8_t> cutWorldFileOf(const TagBuilder& tags, std::uint32_t storageVersion) {
  return fileOf(tags, storageVersion, false);
}
