/*
 * Picks the next number by listing the current folder, keeping the highest number found and adding
 * one. Numbers stay strings of digits throughout, so a long one can't overflow.
 */
#include "worldfile/NumberedNames.h"

#include <algorithm>
#include <vector>

#include "platform/FileSystem.h"

namespace numbered {

namespace {

// With no leading zeros the longer number is larger: "10" beats "9", which plain text order would
// reverse.
bool isLarger(const std::string& digits, const std::string& than) {
  return digits.size() != than.size() ? digits.size() > than.size() : digits > than;
}

std::string plusOne(std::string digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return digits;
    }
    *digit = '0';
  }
  // Every digit was a nine: "99" has become "00" and gives "100".
  return "1" + digits;
}

}  // namespace

std::optional<std::string> numberOf(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  std::string digits = name.substr(prefix.size());
  // A leading zero would break isLarger's comparison by length. The size check above makes front()
  // valid.
  if (digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return digits;
}

FileResult<std::string> nextNumber(const std::string& base) {
  platform::Result<std::vector<std::string>> names = platform::namesIn(".");
  if (!names.ok()) {
    return FileFailure(FileFailure::Problem::readFailed, "this folder", names.error());
  }
  std::string highest = "0";
  for (const std::string& name : names.value()) {
    if (std::optional<std::string> number = numberOf(name, base);
        number && isLarger(*number, highest)) {
      highest = *number;
    }
  }
  return plusOne(highest);
}

}  // namespace numbered
