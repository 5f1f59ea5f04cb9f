#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>

#include "worldfile/TagNames.h"

// Recognises the whole tags of one or more fields in the bytes of a world file, fed one at a
// time from its start. A name counts only where it stands whole: the two bytes right before it
// are its length, low byte first, and the byte before those is a type its field may have. Every
// other occurrence of the name's bytes (inside a longer name, inside a text) is no tag.
//
// The value of a whole "LevelName" tag (its 2-byte length and that many bytes, or as many as the
// file has) is the world's name, text a player chose: no tag is ever found inside it, a
// "LevelName" included. The matcher looks for that tag in every scan, searched for or not, and in
// the bytes that go by unsearched too, so that every scan of a file passes over the same texts:
// the summary, the editors, the listing and the passes always agree on what is a tag.
//
// The matcher holds the file's last three bytes as look-behind and begins to match a name only
// where they are that name's type and length; before the third byte of the file they are none
// (type 0, which no field has). The byte right before a whole name is its length's high byte, 0,
// which no name holds, so a partial match that breaks can never have been the start of a whole
// name, and the byte that broke it starts none either: nothing is tried again. A text's bytes
// are look-behind like any others, so a name right after a text may have its type and length
// there.
class TagMatcher {
 public:
  static constexpr std::size_t kMostFields = 8;

  // Searches for all of the fields at first. Their names are neither empty nor longer than 255
  // bytes and hold no byte 0.
  constexpr TagMatcher(std::initializer_list<TagField> fields) {
    assert(fields.size() > 0 && fields.size() <= kMostFields);
    std::optional<std::size_t> textField;
    for (const TagField& field : fields) {
      assert(!field.name.empty() && field.name.size() <= 255);
      assert(field.name.find('\0') == std::string_view::npos && !field.types.has(0));
      if (isTextField(field) && !textField) {
        textField = count_;
      }
      fields_[count_++] = field;
    }
    textField_ = textField.value_or(count_);
    if (!textField) {
      fields_[textField_] = tags::kLevelName;  // looked for, never reported
    }
    searchAll();
  }
  explicit constexpr TagMatcher(const TagField& field) : TagMatcher({field}) {}

  // Feeds the file's next byte: true exactly when it completes a whole tag of a field that is
  // searched for; field() and type() then tell which. The end-of-file marker (any negative
  // value) completes nothing and breaks a partial match.
  constexpr bool feed(int byte) { return step(byte, searched_ | textBit()); }

  // The file's next byte goes by unsearched, as a value's bytes do after their tag; it is still
  // look-behind for the bytes after it, and a "LevelName" tag is still looked for in it.
  constexpr void pass(int byte) { (void)step(byte, textBit()); }

  // The field, by its place in the constructor's list, and the type byte of the tag the last
  // completing feed() completed.
  constexpr std::size_t field() const { return found_; }
  constexpr std::uint8_t type() const { return type_; }

  // Which fields are searched for; a field that is not searched for is never found.
  constexpr void searchOnly(std::size_t field) {
    assert(field < count_);
    setSearched(1u << field);
  }
  constexpr void searchAll() { setSearched((1u << count_) - 1); }

  struct Scan {
    std::size_t fed;  // bytes fed, the one that completed a tag included
    bool matched;     // whether one did
  };

  // Feeds bytes in order until one completes a tag, exactly as feed() would one by one. While
  // nothing is matched, a byte that starts no searched name only moves the look-behind on, so
  // those runs are skipped in one go, and so is a text.
  Scan scan(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* const first = bytes.data();
    const std::uint8_t* const end = first + bytes.size();
    for (const std::uint8_t* next = first; next < end;) {
      if (lengthBytesLeft_ == 0 && textLeft_ > 0) {
        const auto run = static_cast<std::size_t>(
            std::min<std::uint64_t>(textLeft_, static_cast<std::uint64_t>(end - next)));
        rememberRun(next, next + run);
        textLeft_ -= run;
        next += run;
        continue;
      }
      if (candidates_ == 0 && !inText()) {
        const std::uint8_t* start = findStart(next, end);
        rememberRun(next, start);
        if (start == end) {
          break;
        }
        next = start;
      }
      if (feed(*next++)) {
        return {static_cast<std::size_t>(next - first), true};
      }
    }
    return {bytes.size(), false};
  }

 private:
  static constexpr bool isTextField(const TagField& field) {
    return field.name == tags::kLevelName.name && field.types.has(tagtype::kString);
  }

  constexpr std::uint32_t textBit() const { return 1u << textField_; }
  constexpr bool inText() const { return lengthBytesLeft_ > 0 || textLeft_ > 0; }

  // One byte of the file, matched against the names of the fields in mask: whether it completes
  // a whole tag of a searched field.
  constexpr bool step(int byte, std::uint32_t mask) {
    if (byte < 0) {
      candidates_ = 0;
      lengthBytesLeft_ = 0;
      textLeft_ = 0;
      return false;
    }
    const auto value = static_cast<std::uint8_t>(byte);
    bool reported = false;
    if (inText()) {
      takeTextByte(value);
    } else {
      candidates_ &= mask;
      const bool completed = candidates_ != 0 ? advance(value) : begin(value, mask);
      if (completed) {
        reported = report();
      }
    }
    remember(value);
    return reported;
  }

  // A tag is complete: a text's length comes next when it is a "LevelName"; whether it is one
  // the caller searches for, which field() and type() then tell.
  constexpr bool report() {
    if (completed_ == textField_) {
      lengthBytesLeft_ = 2;
      textLeft_ = 0;
    }
    if ((searched_ >> completed_ & 1u) == 0) {
      return false;
    }
    found_ = completed_;
    type_ = matchType_;
    return true;
  }

  // The text's length, low byte first, then its bytes.
  constexpr void takeTextByte(std::uint8_t byte) {
    if (lengthBytesLeft_ > 0) {
      textLeft_ |= std::uint64_t{byte} << (lengthBytesLeft_ == 2 ? 0 : 8);
      --lengthBytesLeft_;
    } else {
      --textLeft_;
    }
  }

  // Starts the names in mask whose type and length the look-behind holds and whose first byte
  // this is.
  constexpr bool begin(std::uint8_t byte, std::uint32_t mask) {
    const auto headType = static_cast<std::uint8_t>(recent_ >> 16);
    const auto headLength = static_cast<std::size_t>(recent_ >> 8 & 0xFF);
    if ((recent_ & 0xFF) != 0 || !startsName(byte)) {
      return false;
    }
    for (std::uint32_t left = mask; left != 0; left &= left - 1) {
      const auto index = static_cast<std::size_t>(std::countr_zero(left));
      const TagField& candidate = fields_[index];
      if (candidate.name.size() == headLength &&
          static_cast<std::uint8_t>(candidate.name[0]) == byte && candidate.types.has(headType)) {
        candidates_ |= 1u << index;
      }
    }
    if (candidates_ == 0) {
      return false;
    }
    matchType_ = headType;
    length_ = headLength;
    position_ = 0;
    return advance(byte);
  }

  // Every name still matching has the length the look-behind gave: they all end together.
  constexpr bool advance(std::uint8_t byte) {
    std::uint32_t matching = 0;
    for (std::uint32_t left = candidates_; left != 0; left &= left - 1) {
      const auto index = static_cast<std::size_t>(std::countr_zero(left));
      if (static_cast<std::uint8_t>(fields_[index].name[position_]) == byte) {
        matching |= 1u << index;
      }
    }
    candidates_ = matching;
    if (matching == 0 || ++position_ < length_) {
      return false;
    }
    completed_ = static_cast<std::size_t>(std::countr_zero(matching));
    candidates_ = 0;
    return true;
  }

  constexpr void remember(std::uint8_t byte) { recent_ = (recent_ << 8 | byte) & 0xFFFFFF; }

  constexpr void rememberRun(const std::uint8_t* from, const std::uint8_t* to) {
    if (to - from >= 3) {
      recent_ = std::uint32_t{to[-3]} << 16 | std::uint32_t{to[-2]} << 8 | to[-1];
      return;
    }
    for (; from < to; ++from) {
      remember(*from);
    }
  }

  constexpr bool startsName(std::uint8_t byte) const {
    return (firstBytes_[byte >> 6] >> (byte & 63) & 1u) != 0;
  }

  // The next byte that can start a whole name of a searched field, or end.
  const std::uint8_t* findStart(const std::uint8_t* from, const std::uint8_t* end) const {
    if (onlyFirstByte_ >= 0) {
      const void* found = std::memchr(from, onlyFirstByte_, static_cast<std::size_t>(end - from));
      return found != nullptr ? static_cast<const std::uint8_t*>(found) : end;
    }
    // Names that start differently: a whole name follows its length's high byte, 0, so it is
    // the zeros that are looked for, as fast as one name's first byte would be.
    if (from < end && (recent_ & 0xFF) == 0 && startsName(*from)) {
      return from;
    }
    while (from < end) {
      const void* zero = std::memchr(from, 0, static_cast<std::size_t>(end - from));
      if (zero == nullptr) {
        return end;
      }
      from = static_cast<const std::uint8_t*>(zero) + 1;
      if (from < end && startsName(*from)) {
        return from;
      }
    }
    return end;
  }

  // The "LevelName" tag's first byte is always among those looked for.
  constexpr void setSearched(std::uint32_t searched) {
    searched_ = searched;
    candidates_ &= searched | textBit();
    firstBytes_ = {};
    onlyFirstByte_ = -1;
    bool oneFirstByte = true;
    for (std::uint32_t left = searched | textBit(); left != 0; left &= left - 1) {
      const auto index = static_cast<std::size_t>(std::countr_zero(left));
      const auto first = static_cast<std::uint8_t>(fields_[index].name[0]);
      oneFirstByte = oneFirstByte && (onlyFirstByte_ < 0 || onlyFirstByte_ == first);
      onlyFirstByte_ = first;
      firstBytes_[first >> 6] |= std::uint64_t{1} << (first & 63);
    }
    if (!oneFirstByte) {
      onlyFirstByte_ = -1;
    }
  }

  // The fields asked for, then "LevelName" when it is not one of them.
  std::array<TagField, kMostFields + 1> fields_{};
  std::size_t count_ = 0;         // fields asked for
  std::size_t textField_ = 0;     // where "LevelName" is among fields_
  std::uint32_t searched_ = 0;    // one bit per field
  std::uint32_t candidates_ = 0;  // the names matched so far, one bit per field
  std::size_t position_ = 0;      // how many of their bytes
  std::size_t length_ = 0;        // their length
  std::uint8_t matchType_ = 0;    // and the type byte before them
  std::size_t completed_ = 0;     // the field of the tag completed last
  // The last reported tag's field and type.
  std::size_t found_ = 0;
  std::uint8_t type_ = 0;
  // Inside a "LevelName" tag's value: the bytes of its length still to come, then the text's.
  std::size_t lengthBytesLeft_ = 0;
  std::uint64_t textLeft_ = 0;
  // The file's last three bytes, the latest lowest.
  std::uint32_t recent_ = 0;
  // The first bytes of the searched names, one bit per byte value; the one byte they all start
  // with, or -1.
  std::array<std::uint64_t, 4> firstBytes_{};
  int onlyFirstByte_ = -1;
};
