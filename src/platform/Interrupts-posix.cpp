// The POSIX form of Interrupts.h. The handler makes only async-signal-safe calls (unlink,
// sigaction's reset, raise), and reads the table only through its slots' flags.

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "platform/Errors.h"
#include "platform/Interrupts.h"

namespace platform {

namespace {

// A slot's name is complete before the slot is marked in use, and marked unused before it
// changes, so the handler never sees half a name.
struct Slot {
  char name[PATH_MAX];
  volatile sig_atomic_t inUse;
};
Slot slots[kCleanupEntries];

constexpr int kInterrupts[] = {SIGINT, SIGHUP, SIGTERM};

extern "C" void removeNamesAndEnd(int signal) {
  for (Slot& slot : slots) {
    if (slot.inUse) {
      ::unlink(slot.name);
    }
  }
  // End the way the signal would have ended the process, so the shell sees it.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = removeNamesAndEnd;
  sigfillset(&action.sa_mask);  // one cleanup at a time, even when signals arrive together
  for (int signal : kInterrupts) {
    ::sigaction(signal, &action, nullptr);
  }
}

Result<CleanupEntry> CleanupEntry::add(const std::string& name) {
  if (name.size() >= PATH_MAX) {
    return Error{ENAMETOOLONG};
  }
  for (std::size_t i = 0; i < kCleanupEntries; ++i) {
    Slot& slot = slots[i];
    if (!slot.inUse) {
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot.inUse = 1;
      return CleanupEntry(i);
    }
  }
  return Error{kTooManyWorkingFiles};
}

void CleanupEntry::release() {
  if (slot_ != kNone) {
    slots[slot_].inUse = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot_ = kNone;
  }
}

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
