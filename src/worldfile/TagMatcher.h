#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Recognises a tag name in a stream of bytes fed one at a time. It is a plain
// restart-on-mismatch recogniser: the byte that breaks a partial match is not tried again as
// the start of a new one, so "SSlot" holds no "Slot". Which occurrences of a name the tool
// finds depends on exactly this rule.
class TagMatcher {
 public:
  // The pattern is never empty: a match needs a byte that completes it.
  explicit constexpr TagMatcher(std::string_view pattern) : pattern_(pattern) {
    assert(!pattern_.empty());
  }

  // True exactly when byte (0 to 255, or the end-of-file marker, which never matches)
  // completes the name.
  constexpr bool feed(int byte) {
    if (byte == static_cast<unsigned char>(pattern_[position_])) {
      if (++position_ == pattern_.size()) {
        position_ = 0;
        return true;
      }
      return false;
    }
    position_ = 0;
    return false;
  }

  constexpr void reset() { position_ = 0; }

  struct Scan {
    std::size_t fed;  // bytes fed, the one that completed the name included
    bool matched;     // whether one did
  };

  // Feeds bytes in order until one completes the name, exactly as feed() would one by one.
  // While nothing of the name is matched, every byte but its first leaves the matcher as it
  // is, so those runs are skipped in one go.
  Scan scan(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* const begin = bytes.data();
    const std::uint8_t* const end = begin + bytes.size();
    const std::uint8_t first = static_cast<std::uint8_t>(pattern_[0]);
    for (const std::uint8_t* next = begin; next < end;) {
      if (position_ == 0) {
        next = static_cast<const std::uint8_t*>(
            std::memchr(next, first, static_cast<std::size_t>(end - next)));
        if (next == nullptr) {
          break;
        }
      }
      if (feed(*next++)) {
        return {static_cast<std::size_t>(next - begin), true};
      }
    }
    return {bytes.size(), false};
  }

 private:
  std::string_view pattern_;
  std::size_t position_ = 0;
};
