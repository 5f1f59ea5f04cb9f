#pragma once

#include <optional>
#include <string>

#include "worldfile/FileOutcome.h"

// Earlier copies the tool keeps are numbered: base.1, base.2, ... The numbers are decimal digits
// with no leading zero, of any length, compared as numbers.
namespace numbered {

// The number of name when it is base.N, as its digits.
std::optional<std::string> numberOf(const std::string& name, const std::string& base);

// One above the highest number of base's copies in the current folder, 1 when there is none.
FileResult<std::string> nextNumber(const std::string& base);

}  // namespace numbered
