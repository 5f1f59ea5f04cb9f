// The web page's form of Interrupts.h. A tab that closes takes the whole file system with it,
// so no interrupt ever needs a cleanup; the list is kept all the same, so that a full one is the
// same failure as on every system.

#include <errno.h>

#include "platform/Errors.h"
#include "platform/Interrupts.h"

namespace platform {

namespace {

bool inUse[kCleanupEntries];

}  // namespace

void catchInterrupts() {}

Result<CleanupEntry> CleanupEntry::add(const std::string& name) {
  (void)name;
  for (std::size_t i = 0; i < kCleanupEntries; ++i) {
    if (!inUse[i]) {
      inUse[i] = true;
      return CleanupEntry(i);
    }
  }
  return Error{kTooManyWorkingFiles};
}

void CleanupEntry::release() {
  if (slot_ != kNone) {
    inUse[slot_] = false;
    slot_ = kNone;
  }
}

}  // namespace platform
