#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/Encoding.h"

// The keys the database keeps in its tables and files: the user's key, then 8 bytes holding the
// sequence number of the write that made the entry and its type, (sequence << 8) | type.
namespace database {

inline constexpr std::uint64_t kMaxSequence = (std::uint64_t{1} << 56) - 1;
inline constexpr std::uint8_t kDeletionType = 0;
inline constexpr std::uint8_t kValueType = 1;

struct ParsedKey {
  std::string_view userKey;
  std::uint64_t sequence = 0;
  std::uint8_t type = 0;
};

// None when the key is too short to hold its 8 bytes.
std::optional<ParsedKey> parseInternalKey(ByteSpan key);

// The user key part of an internal key; all of a key too short to have the 8 bytes.
std::string_view userKeyOf(ByteSpan key);

// The order of the database's keys: user keys byte by byte, then the newest (highest sequence)
// first. Less than zero when a comes first.
int compareInternalKeys(ByteSpan a, ByteSpan b);

// The first internal key of userKey in that order, where a search for it starts.
Bytes seekKeyFor(std::string_view userKey);

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace database
