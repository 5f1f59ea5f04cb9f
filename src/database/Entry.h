#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/Encoding.h"

namespace database {

// One entry of the database as one of its files holds it: a value or a deletion of the key,
// made by the write of that sequence number.
struct Entry {
  std::string key;
  Bytes value;
  std::uint64_t sequence = 0;
  bool deleted = false;
};

// What a search of the database is after: one key, every key that starts with some bytes, or
// no key at all (a reading for the sequence numbers alone).
class KeyFilter {
 public:
  static KeyFilter exactly(std::string_view key) { return {Kind::exact, std::string(key)}; }
  static KeyFilter startingWith(std::string_view prefix) {
    return {Kind::prefix, std::string(prefix)};
  }
  static KeyFilter nothing() { return {Kind::nothing, {}}; }

  bool matches(std::string_view key) const;
  // Whether a key of this length whose first bytes are start can still match.
  bool couldMatch(std::string_view start, std::size_t length) const;

  bool isPrefix() const { return kind_ == Kind::prefix; }
  const std::string& text() const { return text_; }

 private:
  enum class Kind { exact, prefix, nothing };
  KeyFilter(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// Of two entries of the same key, the one a reader of the database sees: the newest.
inline bool isNewer(const Entry& entry, const Entry& than) {
  return entry.sequence > than.sequence;
}

}  // namespace database
