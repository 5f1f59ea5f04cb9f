#pragma once

#include <cstddef>
#include <string>

#include "platform/Result.h"

// The cleanup after an interrupt (Ctrl-C, a closed window, a request to terminate): the names on
// its list are removed and the process ends as that interrupt would have ended it. One form per
// system: Interrupts-posix.cpp, Interrupts-win32.cpp and Interrupts-web.cpp (the web page, where an
// interrupt has nothing to clean up) mirror each other function for function.
namespace platform {

// Installs the handler; until then an interrupt ends the process at once.
void catchInterrupts();

// How many names the list holds at once. The handler may run at any moment, so the list is a
// fixed table that it can read without taking memory or locks the interrupted code may hold.
inline constexpr std::size_t kCleanupEntries = 8;

// A name on the list, for as long as the entry lives: an interrupt removes that name. The name
// is relative to the current folder or absolute, as every name of the tool.
class CleanupEntry {
 public:
  // kTooManyWorkingFiles when the list is full, ENAMETOOLONG for a name it has no room for.
  static Result<CleanupEntry> add(const std::string& name);

  CleanupEntry(CleanupEntry&& other) noexcept;
  CleanupEntry& operator=(CleanupEntry&& other) noexcept;
  CleanupEntry(const CleanupEntry&) = delete;
  CleanupEntry& operator=(const CleanupEntry&) = delete;
  ~CleanupEntry();  // takes the name off the list

 private:
  explicit CleanupEntry(std::size_t slot) : slot_(slot) {}
  void release();

  static constexpr std::size_t kNone = kCleanupEntries;
  std::size_t slot_ = kNone;
};

}  // namespace platform
