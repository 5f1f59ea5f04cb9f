#pragma once

// Shared by the fuzz targets: a private scratch folder to work in, whole-file reads and writes,
// a failure report libFuzzer turns into a crash artifact, and the whole tags of an input found
// straight from the file format's rule, independently of src/worldfile/TagMatcher.h.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzsupport {

using Bytes = std::vector<std::uint8_t>;

// The passes over the edit's files work on fixed file names in the current folder, so a fuzzer
// that runs them moves once into a fresh folder of its own. Corpus folders and -artifact_prefix
// must therefore be absolute paths.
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

// A whole tag of the input, found straight from the file format's rule: the name's bytes, the
// two bytes before them its length (low byte first) and the byte before those its type; and its
// name does not start inside the text of a level name.
struct WholeTag {
  std::size_t nameStart;
  std::size_t valueStart;  // right after the name
  std::uint8_t type;
};

using Types = std::vector<std::uint8_t>;
inline const Types kIntegerTypes = {1, 2, 3, 4};

// Whether the name stands whole at start, its type and length before it.
inline bool standsWhole(const Bytes& bytes, std::size_t start, std::string_view name,
                        const Types& types) {
  return start >= 3 && start + name.size() <= bytes.size() &&
         std::find(types.begin(), types.end(), bytes[start - 3]) != types.end() &&
         bytes[start - 2] == name.size() && bytes[start - 1] == 0 &&
         std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    sameByte);
}

// Where each text of a level name lies, [first, second): the value of each whole string tag
// "LevelName" that does not itself start inside an earlier one's, its 2-byte length and as many
// bytes as that gives, or as the input has.
inline std::vector<std::pair<std::size_t, std::size_t>> levelNameTexts(const Bytes& bytes) {
  constexpr std::string_view kName = "LevelName";
  std::vector<std::pair<std::size_t, std::size_t>> texts;
  for (std::size_t start = 3; start + kName.size() <= bytes.size();) {
    if (!standsWhole(bytes, start, kName, {8})) {
      ++start;
      continue;
    }
    const std::size_t value = start + kName.size();
    std::size_t end = bytes.size();
    if (value + 2 <= bytes.size()) {
      end = std::min(end, value + 2 + bytes[value] + std::size_t{256} * bytes[value + 1]);
    }
    texts.emplace_back(value, end);
    start = end;
  }
  return texts;
}

// Every whole tag of the name with one of the types, in the order their names stand.
inline std::vector<WholeTag> wholeTags(const Bytes& bytes, std::string_view name,
                                       const Types& types) {
  const auto texts = levelNameTexts(bytes);
  const auto inText = [&](std::size_t at) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const auto& text) { return at >= text.first && at < text.second; });
  };
  std::vector<WholeTag> found;
  for (std::size_t start = 3; start + name.size() <= bytes.size(); ++start) {
    if (standsWhole(bytes, start, name, types) && !inText(start)) {
      found.push_back({start, start + name.size(), bytes[start - 3]});
    }
  }
  return found;
}

// The bytes of an integer tag's value: 1, 2, 4 or 8 for the types 1 to 4.
inline std::size_t widthOf(std::uint8_t type) {
  return std::size_t{1} << (type - 1);
}

// An integer tag's whole value, little-endian, a byte 0 to 255 and the wider types signed; none
// when the input ends inside it.
inline std::optional<std::int64_t> valueOf(const Bytes& bytes, const WholeTag& tag) {
  const std::size_t width = widthOf(tag.type);
  if (tag.valueStart + width > bytes.size()) {
    return std::nullopt;
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) {
    bits |= std::uint64_t{bytes[tag.valueStart + i]} << (8 * i);
  }
  const bool negative = tag.type > 1 && (bits >> (8 * width - 1) & 1) != 0;
  if (negative && width < 8) {
    bits |= ~std::uint64_t{0} << (8 * width);
  }
  return static_cast<std::int64_t>(bits);
}

// The little-endian bytes an integer value is written as in a tag of this width.
inline Bytes bytesOf(std::int64_t value, std::size_t width) {
  Bytes bytes;
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < width; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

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
