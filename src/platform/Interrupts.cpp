#include "platform/Interrupts.h"

#include <utility>

// What every system's form shares: an entry is a slot of the list, and moving it moves the
// slot. Taking a slot and giving it back are the systems' own (add, release).
namespace platform {

CleanupEntry::CleanupEntry(CleanupEntry&& other) noexcept
    : slot_(std::exchange(other.slot_, kNone)) {}

CleanupEntry& CleanupEntry::operator=(CleanupEntry&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = std::exchange(other.slot_, kNone);
  }
  return *this;
}

CleanupEntry::~CleanupEntry() {
  release();
}

}  // namespace platform
