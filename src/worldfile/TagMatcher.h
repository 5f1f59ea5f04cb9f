#pragma once

#include <cstddef>
#include <string_view>

// Recognises a tag name in a stream of bytes fed one at a time. It is a plain
// restart-on-mismatch recogniser: the byte that breaks a partial match is not tried again as
// the start of a new one, so "SSlot" holds no "Slot". Which occurrences of a name the tool
// finds depends on exactly this rule.
class TagMatcher {
 public:
  explicit constexpr TagMatcher(std::string_view pattern) : pattern_(pattern) {}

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

 private:
  std::string_view pattern_;
  std::size_t position_ = 0;
};
