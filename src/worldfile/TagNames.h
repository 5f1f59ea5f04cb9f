#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// The world file is a little-endian tag file: each named tag is a type byte, its name's length
// (2 bytes, low byte first), the name's bytes, then its value. These are the fields the tool
// reads and writes there, each with the types of tag it may have.

namespace tagtype {

inline constexpr std::uint8_t kByte = 1;
inline constexpr std::uint8_t kShort = 2;
inline constexpr std::uint8_t kInt = 3;
inline constexpr std::uint8_t kLong = 4;
inline constexpr std::uint8_t kString = 8;  // its value: a 2-byte length, then the text

// Whether type is one of the integer types, byte to long.
constexpr bool isInteger(std::uint8_t type) {
  return type >= kByte && type <= kLong;
}

// The bytes of an integer tag's value: 1, 2, 4 and 8 for a byte, short, int and long.
constexpr std::size_t integerWidth(std::uint8_t type) {
  return std::size_t{1} << (type - kByte);
}

}  // namespace tagtype

// Type bytes, as a set.
class TagTypes {
 public:
  constexpr TagTypes() = default;
  constexpr TagTypes(std::initializer_list<std::uint8_t> types) {
    for (std::uint8_t type : types) {
      bits_ = static_cast<std::uint16_t>(bits_ | 1u << type);
    }
  }

  constexpr bool has(std::uint8_t type) const { return type < 16 && (bits_ >> type & 1u) != 0; }

  // Whether every type of the set is an integer type.
  constexpr bool integersOnly() const {
    for (std::uint8_t type = 0; type < 16; ++type) {
      if (has(type) && !tagtype::isInteger(type)) {
        return false;
      }
    }
    return true;
  }

 private:
  std::uint16_t bits_ = 0;
};

// A field of the world file: its tag's name, byte for byte, and the types its tag may have.
struct TagField {
  std::string_view name;
  TagTypes types;
};

namespace tags {

inline constexpr TagTypes kIntegers{tagtype::kByte, tagtype::kShort, tagtype::kInt, tagtype::kLong};

inline constexpr TagField kGameType{"GameType", kIntegers};
inline constexpr TagField kLevelName{"LevelName", {tagtype::kString}};
inline constexpr TagField kHealth{"Health", kIntegers};
inline constexpr TagField kSpawnX{"SpawnX", kIntegers};
inline constexpr TagField kSpawnY{"SpawnY", kIntegers};
inline constexpr TagField kSpawnZ{"SpawnZ", kIntegers};
inline constexpr TagField kSlot{"Slot", kIntegers};
inline constexpr TagField kCount{"Count", kIntegers};
// An item's variant: a colour of wool, the wear of a tool.
inline constexpr TagField kDamage{"Damage", kIntegers};
// An id is never a byte: the item ids start at 256.
inline constexpr TagField kId{"id", {tagtype::kShort, tagtype::kInt, tagtype::kLong}};

}  // namespace tags
