#pragma once

#include <string>

namespace platform {

// The tool's own error numbers, for what no system call reports; below zero, apart from every
// errno value.
inline constexpr int kNotARegularFile = -1;      // a FIFO, a device, a socket
inline constexpr int kTooManyWorkingFiles = -2;  // the interrupt cleanup has no room for another
inline constexpr int kFolderInUse = -3;          // another process holds the folder's lock
inline constexpr int kNoKernelCopy = -4;         // the kernel cannot copy between these files
inline constexpr int kNoHardLinks = -5;          // the file system has no hard links

// Words for an error number, such as "No space left on device": the system's own, the same on
// every system (the Windows form gives glibc's words).
std::string describeError(int error);

}  // namespace platform
