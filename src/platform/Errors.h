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
// Windows: another program has the file open and shares it with no one, or has locked it.
inline constexpr int kOpenInAnotherProgram = -6;
// What the world's database can be found to be, by the tool's reading of it.
inline constexpr int kChecksumMismatch = -7;       // a block or a record is damaged
inline constexpr int kUnknownCompression = -8;     // a block compressed in a way no form knows
inline constexpr int kCompressionNotBuiltIn = -9;  // known, but this build has no code for it
inline constexpr int kNotADatabase = -10;          // its format is broken or not LevelDB's
inline constexpr int kDatabaseInUse = -11;         // another process holds the database's lock
// A Windows error code that no errno value means (a drive that is not ready, say) is the number
// kFirstWindowsCode - code: its words are Windows' own. Only the Windows form gives these.
inline constexpr int kFirstWindowsCode = -1000;

// Words for an error number, such as "No space left on device": the system's own, the same on
// every system (the Windows and web forms give glibc's words), and Windows' own for a Windows
// code that has no errno value.
std::string describeError(int error);

}  // namespace platform
