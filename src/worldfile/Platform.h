#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The operating system's calls that the standard library has no form for: files opened and
// created exactly as the tool needs, syncs, replacing a file in one step, copies in the kernel,
// the folder lock and the cleanup after an interrupt. Platform-posix.cpp and Platform-win32.cpp
// are its two forms; a port to another system is one more such file, and nothing else changes.
//
// Calls that can fail return 0 on success or an error number. Error numbers are errno values on
// every system (the Windows form maps its own errors onto them), so messages read the same.
namespace platform {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The system's words for an error number, such as "No space left on device".
std::string describeError(int error);

struct Opened {
  FileHandle handle = kNoFile;  // kNoFile exactly when error is set
  int error = 0;
};

// Opens an existing file for reading; a symbolic link is followed.
Opened openForReading(const std::string& name);

// Creates a new, empty file for writing. Fails with EEXIST when anything has that name, a
// symbolic link included, which is never followed.
Opened createNew(const std::string& name);

// Reads up to size bytes: the number read, 0 at the end of the file, or -1 with error set.
std::int64_t readSome(FileHandle file, void* buffer, std::size_t size, int& error);

// Writes all of bytes, retrying short writes.
int writeAll(FileHandle file, const void* bytes, std::size_t size);

// Forces what was written to the file down to the storage device.
int syncFile(FileHandle file);

// Asks the system to start writing bytes [offset, offset + length) of the file to the disk
// now, without waiting. Only a hint that makes a later syncFile wait less; it never fails.
void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length);

int closeFile(FileHandle file);

// What an edit keeps of the world file: its permission bits and its owner.
struct FileFacts {
  std::uint64_t size = 0;
  std::uint32_t permissions = 0;
  std::int64_t owner = -1;
  std::int64_t group = -1;
};
int readFacts(FileHandle file, FileFacts& facts);

// Gives the file the permission bits of facts, and its owner and group, where the file system
// has them and the process may set them (elsewhere the file keeps what it got, which is no
// error).
int applyFacts(FileHandle file, const FileFacts& facts);

// Makes the empty file to hold all of from by sharing its blocks, where the file system can
// (XFS, Btrfs): no bytes are copied. False where it can't, with both files as they were.
bool shareBlocks(FileHandle from, FileHandle to);

// Copies up to size bytes from from's position to to's position inside the kernel, moving both
// positions on. Returns how many bytes it copied, fewer only at the end of from or with an
// error; 0 with error 0 also when the kernel cannot copy between these files at all, in which
// case nothing was copied and the caller copies through its own buffer.
std::uint64_t copyInKernel(FileHandle from, FileHandle to, std::uint64_t size, int& error);

// Removes a name; a name that is not there is no error.
int removeFile(const std::string& name);

// Gives the existing file a second name, newName, in the same file system. A symbolic link is
// followed: the second name is the file's own, not the link's.
int linkFile(const std::string& existing, const std::string& newName);

// Replaces target by source in one step: at every instant target is either the old file or
// the new one, never missing or half written.
int renameOver(const std::string& source, const std::string& target);

// Makes the renames in a folder ("." for the current one) survive a power cut, where the
// system needs that done apart from syncing the files.
int syncFolder(const std::string& folder);

// Where name really is: the final target when it is a symbolic link, else name itself.
std::string resolveLinks(const std::string& name);

// Takes an exclusive lock on the current folder, held until the process ends, however it
// ends. busy: another process holds it.
enum class FolderLock { held, busy, unsupported };
FolderLock lockCurrentFolder();

// The files an interrupt (Ctrl-C, a closed window, a request to terminate) removes before the
// process ends, as that interrupt would have ended it. The table has room for kCleanupSlots
// names; the interrupt handler only reads it, so it may run at any moment.
inline constexpr int kCleanupSlots = 8;
void catchInterrupts();
// Adds a name to remove; returns its slot, or -1 when the table is full.
int removeOnInterrupt(const std::string& name);
// Takes the name of a slot off the table again.
void keepOnInterrupt(int slot);

// Clears the terminal's screen, where standard output is one.
void clearScreen();

// True when the tool has a console window to itself, one that closes the moment the tool ends:
// on Windows, when it was started by a double-click rather than from a terminal.
bool hasWindowOfItsOwn();

// Standard input and output carry bytes unchanged, on every system.
void useBinaryStandardStreams();

}  // namespace platform
