// The POSIX form of FileSystem.h, for Linux and other Unix systems, and for the web page, built
// with Emscripten: there the tool runs in a browser tab on the module's in-memory file system,
// in a folder of its own that the page fills before main runs and reads back after it returns.
// Nothing there outlives the page and no other program shares it, so the guards for
// __EMSCRIPTEN__ leave out the syncs and the folder lock, which have nothing to do; its link
// fails with EMLINK, as a drive without hard links does, and there is no kernel to copy in.
// A file there may be known by its name and size alone until it is opened for reading (a file
// of a world the game exported, still packed in the chosen file): the page fetches its bytes
// first.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace platform {

namespace {

int descriptor(FileHandle file) {
  return static_cast<int>(file);
}

Status statusOf(int result) {
  return result == 0 ? Status() : Status(Error{errno});
}

Result<FileHandle> opened(int fd) {
  return fd < 0 ? Result<FileHandle>(Error{errno}) : Result<FileHandle>(FileHandle{fd});
}

// A file system without owners or permission bits (FAT, exFAT), or a process that may not
// give a file away: the file keeps what it got, which is no failure.
bool notForThisFile(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

#if defined(__EMSCRIPTEN__)
// What the page answers when it has fetched a file's bytes, or could not.
constexpr int kFetched = 0;
constexpr int kFetchFailed = 1;   // the chosen file or folder could not be read
constexpr int kFetchDamaged = 2;  // its bytes do not match their checksum
constexpr int kFetchNoRoom = 3;   // the browser had no memory for them

// Whether the page has yet to fetch the file's bytes (Module.zorvMustFetch): asked at once, so
// that the files that are there already, or not at all, cost no wait for the page.
// clang-format off
EM_JS(int, mustFetchBeforeOpening, (const char* name), {
  return typeof Module.zorvMustFetch === "function" && Module.zorvMustFetch(UTF8ToString(name))
    ? 1 : 0;
});

// Has the page bring the bytes of such a file (Module.zorvFetchFile), and waits for them
// through Asyncify.
EM_ASYNC_JS(int, fetchBeforeOpening, (const char* name), {
  return await Module.zorvFetchFile(UTF8ToString(name));
});
// clang-format on

Status fetched(const std::string& name) {
  if (mustFetchBeforeOpening(name.c_str()) == 0) {
    return {};
  }
  switch (fetchBeforeOpening(name.c_str())) {
    case kFetched:
      return {};
    case kFetchDamaged:
      return Error{kChecksumMismatch};
    case kFetchNoRoom:
      return Error{ENOMEM};
    case kFetchFailed:
    default:
      return Error{EIO};
  }
}
#endif

#if defined(__linux__)
// Errors that mean the kernel cannot copy between these two files at all, not that the copy
// failed: no such call (older kernels, sandboxes), other file systems, files it can't handle.
bool kernelCannotCopy(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
         error == ENOTSUP || error == EBADF;
}
#endif

// Errors that mean the file system gives files no hard links: FAT and exFAT (EPERM), a
// name per file only (EMLINK), another file system (EXDEV).
bool noHardLinks(int error) {
  return error == EPERM || error == EMLINK || error == EXDEV || error == ENOTSUP ||
         error == EOPNOTSUPP || error == ENOSYS;
}

#if !defined(__EMSCRIPTEN__)
// Errors that mean the file system has no locks to give.
bool noLocks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
         error == EINVAL;
}
#endif

}  // namespace

Result<FileKind> kindOf(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    return Error{errno};
  }
  if (S_ISREG(status.st_mode)) {
    return FileKind::regular;
  }
  return S_ISDIR(status.st_mode) ? FileKind::folder : FileKind::other;
}

Result<FileKind> kindOfName(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) {
    return Error{errno};
  }
  if (S_ISLNK(status.st_mode)) {
    return FileKind::link;
  }
  if (S_ISREG(status.st_mode)) {
    return FileKind::regular;
  }
  return S_ISDIR(status.st_mode) ? FileKind::folder : FileKind::other;
}

Result<std::vector<std::string>> namesIn(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return Error{errno};
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) {
    return Error{error};
  }
  return names;
}

Result<FileHandle> openForReading(const std::string& name) {
#if defined(__EMSCRIPTEN__)
  if (Status ready = fetched(name); !ready.ok()) {
    return Error{ready.error()};
  }
#endif
  return opened(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
}

Result<FileHandle> createNew(const std::string& name) {
  return opened(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

Result<std::size_t> readSome(FileHandle file, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor(file), buffer, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      return Error{errno};
    }
  }
}

Result<std::size_t> readAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size) {
  char* next = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
#if defined(__EMSCRIPTEN__)
    // The page's pread takes only the low 32 bits of the offset, as a signed number, and would
    // read from the wrong place or fail further on. Its files live in the module's memory, of
    // 2 GiB at most: nothing is there.
    if (offset + done > static_cast<std::uint64_t>(INT32_MAX)) {
      break;
    }
#endif
    ssize_t got =
        ::pread(descriptor(file), next + done, size - done, static_cast<off_t>(offset + done));
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Error{errno};
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

Status writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = ::write(descriptor(file), next, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Error{errno};
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

Status syncFile(FileHandle file) {
#if defined(__EMSCRIPTEN__)
  // Memory has no disk to reach: a file is as safe as it will get the moment it is written,
  // and the page keeps what the run leaves once main returns. A handle that is not open is
  // still an error, as everywhere.
  return ::fcntl(descriptor(file), F_GETFD) < 0 ? Status(Error{errno}) : Status();
#else
#if defined(F_FULLFSYNC)
  // On macOS fsync reaches only the drive's cache; this reaches the medium.
  if (::fcntl(descriptor(file), F_FULLFSYNC) == 0) {
    return {};
  }
#endif
  return statusOf(::fsync(descriptor(file)));
#endif
}

void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__)
  ::sync_file_range(descriptor(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)offset;
  (void)length;
#endif
}

Result<std::uint64_t> positionOf(FileHandle file) {
  const off_t at = ::lseek(descriptor(file), 0, SEEK_CUR);
  if (at < 0) {
    return Error{errno};
  }
  return static_cast<std::uint64_t>(at);
}

Status moveTo(FileHandle file, std::uint64_t offset) {
  if (::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return Error{errno};
  }
  return {};
}

Status closeFile(FileHandle file) {
  return statusOf(::close(descriptor(file)));
}

Result<FileFacts> readFacts(FileHandle file) {
  struct stat status {};
  if (::fstat(descriptor(file), &status) != 0) {
    return Error{errno};
  }
  FileFacts facts;
  facts.size = static_cast<std::uint64_t>(status.st_size);
  facts.permissions = status.st_mode & 07777u;
  facts.owner = status.st_uid;
  facts.group = status.st_gid;
  return facts;
}

Status applyFacts(FileHandle file, const FileFacts& facts) {
  // The owner first: changing it may clear the set-id bits, which the mode then restores.
  if (::fchown(descriptor(file), static_cast<uid_t>(facts.owner),
               static_cast<gid_t>(facts.group)) != 0 &&
      !notForThisFile(errno)) {
    return Error{errno};
  }
  if (::fchmod(descriptor(file), static_cast<mode_t>(facts.permissions)) != 0 &&
      !notForThisFile(errno)) {
    return Error{errno};
  }
  return {};
}

Status shareBlocks(FileHandle from, FileHandle to) {
#if defined(__linux__)
  if (::ioctl(descriptor(to), FICLONE, descriptor(from)) == 0) {
    return {};
  }
#else
  (void)from;
  (void)to;
#endif
  // Whatever kept the blocks from being shared, the copy goes on by the kernel's copy or the
  // buffers, and a real failure of either file shows there.
  return Error{kNoKernelCopy};
}

Result<std::uint64_t> copyInKernel(FileHandle from, FileHandle to, std::uint64_t size) {
#if defined(__linux__)
  // Never ask for more than the input holds: a request past its end fails with EFBIG under a
  // file-size limit even though every byte would fit.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 30));
  for (;;) {
    ssize_t done = ::copy_file_range(descriptor(from), nullptr, descriptor(to), nullptr, want, 0);
    if (done >= 0) {
      return static_cast<std::uint64_t>(done);
    }
    if (errno != EINTR) {
      return Error{kernelCannotCopy(errno) ? kNoKernelCopy : errno};
    }
  }
#else
  (void)from;
  (void)to;
  (void)size;
  return Error{kNoKernelCopy};
#endif
}

Status removeFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) {
    return {};
  }
  // A read-only file system refuses even a name that is not there.
  const int error = errno;
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 && errno == ENOENT) {
    return {};
  }
  return Error{error};
}

Status linkFile(const std::string& existing, const std::string& newName) {
  if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return {};
  }
  return Error{noHardLinks(errno) ? kNoHardLinks : errno};
}

Status renameOver(const std::string& source, const std::string& target) {
#if defined(__EMSCRIPTEN__)
  // Emscripten's in-memory file system keeps the file a rename replaced in its table of names,
  // where it comes back once the new file's name is removed. The old file goes first instead:
  // with nothing else on the page's file system and no power to lose, no one sees the instant
  // between. A source that is not there, or a folder at target, is refused by the rename.
  struct stat status {};
  if (::lstat(source.c_str(), &status) == 0 && ::lstat(target.c_str(), &status) == 0 &&
      !S_ISDIR(status.st_mode) && ::unlink(target.c_str()) != 0) {
    return Error{errno};
  }
#endif
  return statusOf(::rename(source.c_str(), target.c_str()));
}

Status renameToFreeName(const std::string& source, const std::string& target) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return Error{errno};
  }
#endif
  // Where the file system can't rename so: a hard link, which link() never puts over another
  // file, then the first name goes; or, with no hard links either, a plain rename once the
  // name is seen to be free.
  if (::link(source.c_str(), target.c_str()) == 0) {
    return statusOf(::unlink(source.c_str()));
  }
  if (!noHardLinks(errno)) {
    return Error{errno};
  }
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) {
    return Error{EEXIST};
  }
  return statusOf(::rename(source.c_str(), target.c_str()));
}

Status syncFolder(const std::string& folder) {
#if defined(__EMSCRIPTEN__)
  (void)folder;
  return {};  // the in-memory file system's renames are done when the call returns
#else
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Error{errno};
  }
  Status synced = statusOf(::fsync(fd));
  ::close(fd);
  // Some file systems (network ones, FUSE) have no sync of a folder to give: they keep their
  // renames their own way.
  if (synced.error() == EINVAL || synced.error() == ENOTSUP || synced.error() == EOPNOTSUPP) {
    return {};
  }
  return synced;
#endif
}

Result<std::string> resolveLinks(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return name;  // no link: opening the name tells whatever is wrong with it
  }
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    // A link to nothing is a missing file, as opening it says.
    return errno == ENOENT ? Result<std::string>(name) : Error{errno};
  }
  std::string target = resolved;
  std::free(resolved);
  return target;
}

Status lockFolder(const std::string& folder, const std::string& lockName) {
  // The lock is the folder itself, so nothing is left behind; the name is the Windows form's.
  (void)lockName;
#if defined(__EMSCRIPTEN__)
  // The page runs one module at a time, each on a file system of its own.
  (void)folder;
  return {};
#else
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Error{errno};
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    Status failed = Error{errno};
    ::close(fd);
    return failed;
  }
  // flock locks belong to an open file, so a second one of this process on the same folder
  // would find it busy.
  static std::vector<std::pair<dev_t, ino_t>> held;
  const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
  if (std::find(held.begin(), held.end(), identity) != held.end()) {
    ::close(fd);
    return {};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return Error{kFolderInUse};
    }
    return noLocks(error) ? Status() : Status(Error{error});
  }
  // The descriptor stays open on purpose: the lock lives as long as the process, and the
  // system drops it when the process ends, even when it is killed.
  held.push_back(identity);
  return {};
#endif
}

Status lockDatabaseFile(const std::string& name) {
#if defined(__EMSCRIPTEN__)
  // No other program shares the page's file system, so there is no game to keep out.
  (void)name;
  return {};
#else
  // fcntl locks belong to the process, and closing any descriptor of the file drops them: a
  // file this process holds is never opened again.
  static std::vector<std::pair<dev_t, ino_t>> held;
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 &&
      std::find(held.begin(), held.end(), std::pair{status.st_dev, status.st_ino}) != held.end()) {
    return {};
  }
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return Error{errno};
  }
  if (::fstat(fd, &status) != 0) {
    Status failed = Error{errno};
    ::close(fd);
    return failed;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES) {
      return Error{kDatabaseInUse};
    }
    return noLocks(error) ? Status() : Status(Error{error});
  }
  // Open until the process ends, as for lockFolder.
  held.emplace_back(status.st_dev, status.st_ino);
  return {};
#endif
}

}  // namespace platform
