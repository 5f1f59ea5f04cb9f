#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The tests' own zip writer, for worlds exported as the game exports them: one zip file of the
// world's folder. Entries stored or deflated (zlib's raw deflate), with their CRC-32, a central
// directory and its end record; no zip64, no encryption.

namespace fixture {

struct ZipEntry {
  std::string name;  // a path with "/" between folders; a folder's own entry ends in "/"
  std::vector<std::uint8_t> bytes;
  bool deflated = true;
};

std::vector<std::uint8_t> zipOf(const std::vector<ZipEntry>& entries);

}  // namespace fixture
