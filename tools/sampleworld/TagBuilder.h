#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

// Writes named tags one after another as a world file holds them: a type byte, the name's length
// (2 bytes, low byte first), the name, then the value, little-endian. For the sample worlds and
// for test fixtures, which can also write a tag's parts on their own to make a file odd on
// purpose.
class TagBuilder {
 public:
  enum Type : std::uint8_t {
    kEnd = 0,
    kByte = 1,
    kShort = 2,
    kInt = 3,
    kLong = 4,
    kFloat = 5,
    kDouble = 6,
    kByteArray = 7,
    kString = 8,
    kList = 9,
    kCompound = 10,
    kIntArray = 11,
    kLongArray = 12,
  };

  // The integer tags; the value is cut to the tag's width, so a test can store an odd one.
  TagBuilder& byteTag(std::string_view name, std::int64_t value);
  TagBuilder& shortTag(std::string_view name, std::int64_t value);
  TagBuilder& intTag(std::string_view name, std::int64_t value);
  TagBuilder& longTag(std::string_view name, std::int64_t value);
  // Type is one of kByte, kShort, kInt and kLong.
  TagBuilder& integerTag(Type type, std::string_view name, std::int64_t value);
  TagBuilder& stringTag(std::string_view name, std::string_view text);
  TagBuilder& floatTag(std::string_view name, float value);
  TagBuilder& doubleTag(std::string_view name, double value);
  // A floating-point tag by its bits, for NaNs with a payload.
  TagBuilder& floatBitsTag(std::string_view name, std::uint32_t bits);
  TagBuilder& doubleBitsTag(std::string_view name, std::uint64_t bits);
  TagBuilder& byteArrayTag(std::string_view name, std::initializer_list<std::uint8_t> values);
  TagBuilder& intArrayTag(std::string_view name, std::initializer_list<std::int32_t> values);
  TagBuilder& longArrayTag(std::string_view name, std::initializer_list<std::int64_t> values);
  TagBuilder& floatListTag(std::string_view name, std::initializer_list<float> values);
  // A list of compounds: each one is then written as its tags and an end().
  TagBuilder& compoundListTag(std::string_view name, std::size_t count);
  // Any list's head: its element type and count (4 bytes, low byte first); the elements follow
  // as values alone, without type or name.
  TagBuilder& listTag(std::string_view name, std::uint8_t elementType, std::uint32_t count);
  // A compound's head; its tags follow, then end().
  TagBuilder& compoundTag(std::string_view name);
  TagBuilder& end();

  // A tag's type byte and name, with the name's own length or another one.
  TagBuilder& head(std::uint8_t type, std::string_view name);
  TagBuilder& head(std::uint8_t type, std::string_view name, std::uint16_t length);
  // Bytes as they are: a value, or anything else.
  TagBuilder& raw(std::initializer_list<std::uint8_t> bytes);
  TagBuilder& raw(std::string_view bytes);
  TagBuilder& raw(std::span<const std::uint8_t> bytes);
  // value, low byte first, in width bytes.
  TagBuilder& littleEndian(std::uint64_t value, int width);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A whole world file holding the tags: the 8-byte header (the storage version, then the length
// of the rest, 4 bytes each, low byte first), the root compound (type 10, empty name) with the
// tags in it, and its end.
std::vector<std::uint8_t> worldFileOf(const TagBuilder& tags, std::uint32_t storageVersion = 3);
// The same file cut short right after the tags, without the root's end, as a world whose last
// tag was not written in full. Its header gives the length it has.
std::vector<std::uint8_t> cutWorldFileOf(const TagBuilder& tags, std::uint32_t storageVersion = 3);
