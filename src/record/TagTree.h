#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Result.h"

// A whole little-endian tag file in memory, as the world's database keeps its records: an
// unnamed root compound of named tags (a type byte, the name's length in 2 bytes, the name, the
// value; every number low byte first). The tree keeps everything the bytes say, so that an
// unchanged tree is written back byte for byte: names and order, floats by their bits, strings
// as raw bytes, the element type of an empty list, the count of a list of end tags, and any
// bytes after the root compound.
//
// level.dat is not read this way: the tool streams it (src/worldfile), whatever its size.

namespace tagtree {

enum class Type : std::uint8_t {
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

// Floating-point values by their bits, so that a NaN's payload survives: converting one to float
// and back may quieten it on some machines. (By memcpy: the web build's library has no
// std::bit_cast.)
template <class To, class From>
To sameBits(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

struct FloatBits {
  std::uint32_t bits = 0;

  static FloatBits of(float value) { return {sameBits<std::uint32_t>(value)}; }
  float value() const { return sameBits<float>(bits); }
  bool operator==(const FloatBits&) const = default;
};

struct DoubleBits {
  std::uint64_t bits = 0;

  static DoubleBits of(double value) { return {sameBits<std::uint64_t>(value)}; }
  double value() const { return sameBits<double>(bits); }
  bool operator==(const DoubleBits&) const = default;
};

using ByteArray = std::vector<std::uint8_t>;
using IntArray = std::vector<std::int32_t>;
using LongArray = std::vector<std::int64_t>;

class Tag;
struct Field;

// A list's elements all have its element type. The type byte is kept as written: an empty list
// may carry any byte there. A list of end tags holds nothing but its count, kept as written
// (negative ones too).
struct List {
  std::uint8_t elementType = static_cast<std::uint8_t>(Type::kEnd);
  std::vector<Tag> elements;   // always empty in a list of end tags
  std::uint32_t endCount = 0;  // the count of a list of end tags; 0 in any other list

  const Tag* at(std::size_t index) const;
  Tag* at(std::size_t index);
  bool operator==(const List& other) const;
};

// A compound's fields in the order they were written; names may repeat, lookups find the first.
struct Compound {
  std::vector<Field> fields;

  const Tag* find(std::string_view name) const;
  Tag* find(std::string_view name);
  // The field's value when it has this type (one of Tag::Value's alternatives); else nullptr.
  template <class T>
  const T* findAs(std::string_view name) const;
  template <class T>
  T* findAs(std::string_view name);
  // Removes the first field of this name; false when there is none.
  bool remove(std::string_view name);
  bool operator==(const Compound& other) const;
};

// One tag's value. The alternatives stand in the order of the type bytes, 1 to 12.
using TagValue =
    std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, FloatBits, DoubleBits,
                 ByteArray, std::string, List, Compound, IntArray, LongArray>;

// What a tag can be made of: one of the alternatives, or what converts to one.
template <class T>
concept MakesATag =
    !std::is_same_v<std::remove_cvref_t<T>, Tag> && std::is_constructible_v<TagValue, T>;

class Tag {
 public:
  using Value = TagValue;

  // An implicit conversion, so that a tree can be written out in code: Tag(std::int16_t{0}) is
  // a short.
  template <MakesATag T>
  Tag(T value) : value_(std::move(value)) {}

  Type type() const { return static_cast<Type>(value_.index() + 1); }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&value_);
  }
  const Value& value() const { return value_; }
  Value& value() { return value_; }
  bool operator==(const Tag& other) const = default;

 private:
  Value value_;
};

struct Field {
  std::string name;  // raw bytes, as written
  Tag value;

  bool operator==(const Field& other) const = default;
};

template <class T>
const T* Compound::findAs(std::string_view name) const {
  const Tag* tag = find(name);
  return tag != nullptr ? tag->as<T>() : nullptr;
}

template <class T>
T* Compound::findAs(std::string_view name) {
  Tag* tag = find(name);
  return tag != nullptr ? tag->as<T>() : nullptr;
}

// One step of a path into a tree: a compound's field by name, or a list's element by index.
class PathStep {
 public:
  PathStep(std::string_view name) : name_(name), isName_(true) {}
  PathStep(const char* name) : name_(name), isName_(true) {}
  PathStep(std::size_t index) : index_(index) {}
  // A negative index finds nothing.
  PathStep(int index) : index_(index < 0 ? kNowhere : static_cast<std::size_t>(index)) {}

  // The tag this step leads to from `from`; nullptr when it leads nowhere.
  const Tag* from(const Tag& tag) const;
  const Tag* from(const Compound& compound) const;

 private:
  static constexpr std::size_t kNowhere = ~std::size_t{0};
  std::string_view name_;
  std::size_t index_ = kNowhere;
  bool isName_ = false;
};

// The tag at the end of the path, such as {"Inventory", 3, "Count"}; nullptr when a step leads
// nowhere (no such field or element, or a step into a tag that is neither compound nor list).
const Tag* lookup(const Compound& from, std::initializer_list<PathStep> path);
Tag* lookup(Compound& from, std::initializer_list<PathStep> path);

// The tag at the end of the path when it has this type; else nullptr.
template <class T>
const T* lookupAs(const Compound& from, std::initializer_list<PathStep> path) {
  const Tag* tag = lookup(from, path);
  return tag != nullptr ? tag->as<T>() : nullptr;
}
template <class T>
T* lookupAs(Compound& from, std::initializer_list<PathStep> path) {
  Tag* tag = lookup(from, path);
  return tag != nullptr ? tag->as<T>() : nullptr;
}

// A whole tag file: the root compound with its name (empty in every record), and the bytes that
// followed the root's end, if any.
struct Tree {
  std::string rootName;
  Compound root;
  ByteArray trailing;

  bool operator==(const Tree& other) const = default;
};

// Containers (compounds and lists, the root included) nest at most this deep; deeper input is
// refused, so that reading, writing and freeing a tree, which go down it one call per level,
// stay within a small stack: a tree of this depth needs less than 128 KiB in an optimised build,
// far below the smallest main-thread stack of the tool's systems.
inline constexpr int kMaxDepth = 512;

// Why bytes are not a tag file, and at which byte.
struct ParseFailure {
  enum class Problem {
    kEmpty,            // no bytes at all
    kRootNotCompound,  // the first tag is not a compound
    kCutShort,         // the bytes end inside a tag
    kLengthPastEnd,    // a length or count runs past the end of the bytes
    kNegativeLength,   // an array's length or a list's count is below zero
    kUnknownType,      // a type byte above 12 (in a list that is not empty, or a tag's)
    kTooDeep,          // containers nested deeper than kMaxDepth
  };

  Problem problem;
  std::size_t offset;  // the byte where the fault starts
};

// One line for the user, such as "the record ends inside a tag at byte 57".
std::string describe(const ParseFailure& failure);

// The tree, or why the bytes are not one.
using Parsed = platform::Result<Tree, ParseFailure>;

// Reads a whole tag file. Every length is checked against the bytes that remain before anything
// is stored, so garbage of any kind gives a failure, and memory stays in proportion to the
// input.
Parsed parse(std::span<const std::uint8_t> bytes);

// The tree's bytes. A parsed tree, unchanged, gives back exactly the bytes it was read from.
// Names and strings must be at most 65535 bytes and lists shorter than 2^31 elements, as the
// file format stores them (the tool's edits keep to that).
ByteArray serialise(const Tree& tree);

}  // namespace tagtree
