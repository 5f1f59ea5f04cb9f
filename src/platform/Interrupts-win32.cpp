// The Windows form of Interrupts.h. Windows runs the control handler on a thread of its own, at
// any moment: the table is changed and read only under a lock that the main thread and the
// handler share, and the handler ends the process with TerminateProcess, which, unlike
// ExitProcess, runs no DLL detach code that could wait on a lock the main thread holds.

#include <cerrno>
#include <string>
#include <utility>

#include "platform/Errors.h"
#include "platform/Interrupts.h"
#include "platform/Win32Errors.h"

namespace platform {

namespace {

// Names are kept in UTF-16, so the handler only has to delete them.
constexpr std::size_t kNameSize = 4096;
struct Slot {
  wchar_t name[kNameSize];
  bool inUse;
};
Slot slots[kCleanupEntries];
SRWLOCK tableLock = SRWLOCK_INIT;

BOOL WINAPI removeNamesAndEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The lock is never given back: the first event ends the process, and any other waits here.
  ::AcquireSRWLockExclusive(&tableLock);
  for (Slot& slot : slots) {
    if (slot.inUse) {
      ::DeleteFileW(slot.name);
    }
  }
  // End the way Ctrl-C ends a console program, so the shell sees it.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

void catchInterrupts() {
  ::SetConsoleCtrlHandler(removeNamesAndEnd, TRUE);
}

Result<CleanupEntry> CleanupEntry::add(const std::string& name) {
  const std::wstring wideName = win32::wide(name);
  if (wideName.size() >= kNameSize) {
    return Error{ENAMETOOLONG};
  }
  ::AcquireSRWLockExclusive(&tableLock);
  for (std::size_t i = 0; i < kCleanupEntries; ++i) {
    Slot& slot = slots[i];
    if (!slot.inUse) {
      wideName.copy(slot.name, wideName.size());
      slot.name[wideName.size()] = L'\0';
      slot.inUse = true;
      ::ReleaseSRWLockExclusive(&tableLock);
      return CleanupEntry(i);
    }
  }
  ::ReleaseSRWLockExclusive(&tableLock);
  return Error{kTooManyWorkingFiles};
}

void CleanupEntry::release() {
  if (slot_ != kNone) {
    ::AcquireSRWLockExclusive(&tableLock);
    slots[slot_].inUse = false;
    ::ReleaseSRWLockExclusive(&tableLock);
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
