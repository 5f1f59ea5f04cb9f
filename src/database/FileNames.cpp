/*
 * Turns file names into a number and a type, and numbers back into padded names. Both forms of
 * name pass their digits through numberIn, so a sign, a space or an overflowing number makes the
 * whole name unnumbered.
 */
#include "database/FileNames.h"

#include <limits>

namespace database {

namespace {

// The decimal number that is all of text, as LevelDB reads one: at least one digit, and none
// too large for 64 bits.
std::optional<std::uint64_t> numberIn(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap unnoticed: for digit 5 number may be at
    // most 1844674407370955161, for digit 6 one less.
    if (number > (kMost - digit) / 10) {
      return std::nullopt;
    }
    number = number * 10 + digit;
  }
  return number;
}

}  // namespace

std::optional<NumberedFile> numberedFileOf(std::string_view name) {
  constexpr std::string_view kManifest = "MANIFEST-";
  if (name.substr(0, kManifest.size()) == kManifest) {
    const std::optional<std::uint64_t> number = numberIn(name.substr(kManifest.size()));
    return number ? std::optional<NumberedFile>({*number, FileType::manifest}) : std::nullopt;
  }
  // Splitting at the first dot leaves "000005.ldb.bak" with the extension ".ldb.bak", which
  // matches no type below.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number = numberIn(name.substr(0, dot));
  const std::string_view extension = name.substr(dot);
  if (!number) {
    return std::nullopt;
  }
  if (extension == ".log") {
    return NumberedFile{*number, FileType::log};
  }
  if (extension == ".ldb" || extension == ".sst") {
    return NumberedFile{*number, FileType::table};
  }
  if (extension == ".dbtmp") {
    return NumberedFile{*number, FileType::temporary};
  }
  return std::nullopt;
}

std::string numberedName(std::uint64_t number, std::string_view extension) {
  std::string digits = std::to_string(number);
  // Six is only the least width: 1234567 keeps its seven digits, where the subtraction below would
  // wrap.
  if (digits.size() < 6) {
    digits.insert(0, 6 - digits.size(), '0');
  }
  return digits + std::string(extension);
}

}  // namespace database
