#include "console/Printable.h"

std::string printable(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    // Compared as unsigned, so that a byte above 0x7F is never taken for a small one.
    const auto byte = static_cast<unsigned char>(c);
    shown.push_back(byte >= 0x20 && byte <= 0x7E ? c : '?');
  }
  return shown;
}
