/*
 * Splits internal keys into a user key and a trailing 8-byte tag, sequence number above a low type
 * byte, and orders them by both.
 */
#include "database/InternalKey.h"

namespace database {

namespace {

constexpr std::size_t kTagSize = 8;

std::uint64_t tagOf(ByteSpan key) {
  // A key too short for a tag counts as tag 0, so comparing it reads nothing before its start.
  return key.size() < kTagSize ? 0 : fixed64At(key.data() + key.size() - kTagSize);
}

}  // namespace

std::optional<ParsedKey> parseInternalKey(ByteSpan key) {
  if (key.size() < kTagSize) {
    return std::nullopt;
  }
  const std::uint64_t tag = tagOf(key);
  return ParsedKey{userKeyOf(key), tag >> 8, static_cast<std::uint8_t>(tag & 0xffu)};
}

std::string_view userKeyOf(ByteSpan key) {
  return asText(key.size() < kTagSize ? key : key.first(key.size() - kTagSize));
}

int compareInternalKeys(ByteSpan a, ByteSpan b) {
  if (int users = userKeyOf(a).compare(userKeyOf(b)); users != 0) {
    return users;
  }
  const std::uint64_t tagA = tagOf(a);
  const std::uint64_t tagB = tagOf(b);
  if (tagA == tagB) {
    return 0;
  }
  // The larger tag sorts first, which puts a user key's newest entry ahead of its older ones.
  return tagA > tagB ? -1 : 1;
}

Bytes seekKeyFor(std::string_view userKey) {
  Bytes key(userKey.begin(), userKey.end());
  // With kMaxSequence in its tag, a seek to this key lands on the newest entry.
  putFixed64(key, kMaxSequence << 8 | kValueType);
  return key;
}

}  // namespace database
