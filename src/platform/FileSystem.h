#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Result.h"

// The file system calls the tool makes, in the forms it needs: what a name is and which names a
// folder holds, files opened and created exactly so, reads (in turn or at an offset), writes,
// syncs and positions, a file's mode and owner, copies in the kernel, hard links, removing files,
// renaming them (over a file in one step, or only to a free name), where a symbolic link leads,
// the folder lock and the database's lock. One form per system: FileSystem-posix.cpp (Linux, other
// Unix systems and, with guards, the web page's in-memory file system) and FileSystem-win32.cpp
// mirror each other function for function.
namespace platform {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

enum class FileKind { regular, folder, link, other };

// What name is, a symbolic link followed (so never a link), without opening it: opening a FIFO
// or a device can block or do something to the device. A name that is not there is ENOENT.
Result<FileKind> kindOf(const std::string& name);
// What the name itself is: a symbolic link is a link.
Result<FileKind> kindOfName(const std::string& name);

// The names in a folder ("." for the current one), "." and ".." left out.
Result<std::vector<std::string>> namesIn(const std::string& folder);

// Opens an existing file for reading; a symbolic link is followed.
Result<FileHandle> openForReading(const std::string& name);

// Creates a new, empty file for writing. Fails with EEXIST when anything has that name, a
// symbolic link included, which is never followed.
Result<FileHandle> createNew(const std::string& name);

// Reads up to size bytes: how many it read, 0 at the end of the file.
Result<std::size_t> readSome(FileHandle file, void* buffer, std::size_t size);

// Reads up to size bytes from offset on: how many it read, fewer only where the file ends. For
// files read only this way: the position readSome reads from is left where it was on POSIX but
// not on Windows.
Result<std::size_t> readAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size);

// Writes all of bytes, going on after a write that took only part of them.
Status writeAll(FileHandle file, const void* bytes, std::size_t size);

// Forces what was written to the file down to the storage device.
Status syncFile(FileHandle file);

// Asks the system to start writing bytes [offset, offset + length) of the file to the disk
// now, without waiting. Only a hint that makes a later syncFile wait less: nothing to report.
void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length);

// Where the file's next read or write starts, in bytes from its start.
Result<std::uint64_t> positionOf(FileHandle file);
// Moves that place to offset bytes from the file's start.
Status moveTo(FileHandle file, std::uint64_t offset);

// The handle is gone afterwards whatever the result: a failed close is not retried.
Status closeFile(FileHandle file);

// What an edit keeps of the world file: its permission bits and its owner.
struct FileFacts {
  std::uint64_t size = 0;
  std::uint32_t permissions = 0;
  std::int64_t owner = -1;
  std::int64_t group = -1;
};
Result<FileFacts> readFacts(FileHandle file);

// Gives the file the permission bits of facts, and its owner and group, where the file system
// has them and the process may set them (elsewhere the file keeps what it got, which is no
// error).
Status applyFacts(FileHandle file, const FileFacts& facts);

// Makes the empty file to hold all of from by sharing its blocks, where the file system can
// (XFS, Btrfs): no bytes are copied. kNoKernelCopy where it can't, with both files as they were.
Status shareBlocks(FileHandle from, FileHandle to);

// One copy of up to size bytes from from's position to to's position inside the kernel, both
// positions moved on: how many bytes it copied, 0 at the end of from. kNoKernelCopy when the
// kernel cannot copy between these files (here, or any more after an earlier step); the caller
// then goes on through its own buffers from where the positions stand.
Result<std::uint64_t> copyInKernel(FileHandle from, FileHandle to, std::uint64_t size);

// Removes a file's name; a name that is not there is no error, a folder is EISDIR.
Status removeFile(const std::string& name);

// Makes newName a hard link to the existing file, in the same file system; fails with EEXIST
// when newName is taken. A symbolic link is followed: the hard link is to the file, not to the
// symbolic link. kNoHardLinks where the file system has none (FAT, exFAT).
Status linkFile(const std::string& existing, const std::string& newName);

// Replaces target by source in one step: at every instant target is either the old file or
// the new one, never missing or half written.
Status renameOver(const std::string& source, const std::string& target);
// Gives source the name target, which must be free: EEXIST when anything has that name, which is
// then left as it was. At every instant the file has one of the two names.
Status renameToFreeName(const std::string& source, const std::string& target);

// Makes the renames in a folder ("." for the current one) survive a power cut, where the
// system needs that done apart from syncing the files.
Status syncFolder(const std::string& folder);

// Where name really is: the final target when it is a symbolic link, else name itself (also
// when there is nothing by that name, or the link leads to nothing: opening it tells). Fails
// when a link's target cannot be followed to the end.
Result<std::string> resolveLinks(const std::string& name);

// Takes an exclusive lock on a folder ("." for the current one), held until the process ends,
// however it ends; the Windows form holds it as the file lockName in that folder, which the
// system removes as the process ends. kFolderInUse: another process holds it. A folder this
// process already holds is held, and a file system that has no locks gives no error: there is
// nothing better to do there than go on without one.
Status lockFolder(const std::string& folder, const std::string& lockName);

// Takes the lock a LevelDB database takes on its lock file, name (db/LOCK), held until the
// process ends however it ends: on POSIX an fcntl write lock on the whole file, on Windows the
// file opened for reading and writing, shared only for reading, and locked whole, both as
// LevelDB's own forms take it. The file is made when missing, as LevelDB makes it, and stays.
// kDatabaseInUse: another process holds it (the game has the world open). A file this process
// already holds is held, and a file system that has no locks gives no error, as for lockFolder.
Status lockDatabaseFile(const std::string& name);

}  // namespace platform
