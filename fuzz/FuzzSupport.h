#pragma once

// Shared by the fuzz targets: a private scratch folder to work in, whole-file reads and writes,
// a failure report libFuzzer turns into a crash artifact, and a byte-at-a-time model of the
// tag matcher, written independently of src/worldfile/TagMatcher.h.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kEnd = -1;  // what a model reader returns past the last byte

// The tool works on fixed file names in the current folder, so each fuzzer moves once into a
// fresh folder of its own. Corpus folders and -artifact_prefix must therefore be absolute paths.
// At exit the files are removed and the folder too when nothing else (a crash file) is in it.
inline void enterScratchFolder(std::initializer_list<const char*> fileNames) {
  static std::vector<std::string> names;
  static std::string folder;
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zorv-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("cannot make and enter a scratch folder");
    std::abort();
  }
  folder = pattern;
  names.assign(fileNames.begin(), fileNames.end());
  std::atexit([] {
    for (const std::string& name : names) {
      std::remove(name.c_str());
    }
    if (::chdir("/") == 0) {
      ::rmdir(folder.c_str());
    }
  });
}

inline void writeFile(const char* name, const Bytes& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(name);
    std::abort();
  }
}

inline Bytes readFile(const char* name) {
  Bytes bytes;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    return bytes;
  }
  std::uint8_t chunk[1 << 14];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(file);
  return bytes;
}

inline std::string printable(const Bytes& bytes, std::size_t limit = 200) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      text.push_back(static_cast<char>(b));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  if (bytes.size() > limit) {
    text += "...";
  }
  return text;
}

// A broken property: say which, and abort so libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "PROPERTY FAILED: %s\n", what.c_str());
  std::abort();
}

inline void check(bool holds, const std::string& what) {
  if (!holds) {
    fail(what);
  }
}

inline bool sameByte(std::uint8_t a, char b) {
  return a == static_cast<std::uint8_t>(b);
}

inline std::size_t occurrences(const Bytes& bytes, std::string_view text) {
  std::size_t count = 0;
  for (auto at = bytes.begin(); !text.empty(); ++at) {
    at = std::search(at, bytes.end(), text.begin(), text.end(), sameByte);
    if (at == bytes.end()) {
      break;
    }
    ++count;
  }
  return count;
}

inline bool contains(const Bytes& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(), sameByte) != bytes.end();
}

// The matching rule: count the pattern bytes matched so far; any byte that is not the next one
// (the end marker included) starts over at zero without being looked at again.
class ModelMatcher {
 public:
  explicit ModelMatcher(std::string_view pattern) : pattern_(pattern) {}

  bool feed(int byte) {
    if (byte != kEnd && static_cast<std::uint8_t>(pattern_[matched_]) == byte) {
      ++matched_;
      if (matched_ == pattern_.size()) {
        matched_ = 0;
        return true;
      }
      return false;
    }
    matched_ = 0;
    return false;
  }
  void reset() { matched_ = 0; }

 private:
  std::string_view pattern_;
  std::size_t matched_ = 0;
};

// Reads a byte vector the way the tool reads a file: kEnd once it is used up, and ever after.
class ModelReader {
 public:
  explicit ModelReader(const Bytes& bytes) : bytes_(bytes) {}

  int read() { return next_ < bytes_.size() ? bytes_[next_++] : kEnd; }

  // Reads up to and including the end of the tag; false when the bytes ran out first.
  bool skipPast(std::string_view tag) {
    ModelMatcher matcher(tag);
    for (;;) {
      const int byte = read();
      if (byte == kEnd) {
        return false;
      }
      if (matcher.feed(byte)) {
        return true;
      }
    }
  }

 private:
  const Bytes& bytes_;
  std::size_t next_ = 0;
};

// Takes the leading option bytes off a fuzz input; zero once the input is used up.
class OptionBytes {
 public:
  OptionBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t take() { return next_ < size_ ? data_[next_++] : 0; }
  Bytes rest() const { return next_ < size_ ? Bytes(data_ + next_, data_ + size_) : Bytes(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

}  // namespace fuzzsupport
