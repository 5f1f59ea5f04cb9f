#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "worldfile/Platform.h"

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace platform {

namespace {

int descriptor(FileHandle file) {
  return static_cast<int>(file);
}

int errorOf(int result) {
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string describeError(int error) {
  return std::strerror(error);
}

Opened openForReading(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  return fd < 0 ? Opened{kNoFile, errno} : Opened{fd, 0};
}

Opened createNew(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd < 0 ? Opened{kNoFile, errno} : Opened{fd, 0};
}

std::int64_t readSome(FileHandle file, void* buffer, std::size_t size, int& error) {
  for (;;) {
    ssize_t got = ::read(descriptor(file), buffer, size);
    if (got >= 0) {
      return got;
    }
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = ::write(descriptor(file), next, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int syncFile(FileHandle file) {
#if defined(F_FULLFSYNC)
  // On macOS fsync reaches only the drive's cache; this reaches the medium.
  if (::fcntl(descriptor(file), F_FULLFSYNC) == 0) {
    return 0;
  }
#endif
  return errorOf(::fsync(descriptor(file)));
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

int closeFile(FileHandle file) {
  // After a failed close the descriptor is gone all the same; retrying could close another.
  return errorOf(::close(descriptor(file)));
}

int readFacts(FileHandle file, FileFacts& facts) {
  struct stat status {};
  if (::fstat(descriptor(file), &status) != 0) {
    return errno;
  }
  facts.size = static_cast<std::uint64_t>(status.st_size);
  facts.permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
  facts.owner = status.st_uid;
  facts.group = status.st_gid;
  return 0;
}

namespace {

// A file system without owners or permission bits (FAT, exFAT), or a process that may not
// give a file away: the file keeps what it got, which is no failure.
bool notForThisFile(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

int applyFacts(FileHandle file, const FileFacts& facts) {
  // The owner first: changing it may clear the set-id bits, which the mode then restores.
  if (::fchown(descriptor(file), static_cast<uid_t>(facts.owner),
               static_cast<gid_t>(facts.group)) != 0 &&
      !notForThisFile(errno)) {
    return errno;
  }
  if (::fchmod(descriptor(file), static_cast<mode_t>(facts.permissions)) != 0 &&
      !notForThisFile(errno)) {
    return errno;
  }
  return 0;
}

bool shareBlocks(FileHandle from, FileHandle to) {
#if defined(__linux__)
  return ::ioctl(descriptor(to), FICLONE, descriptor(from)) == 0;
#else
  (void)from;
  (void)to;
  return false;
#endif
}

std::uint64_t copyInKernel(FileHandle from, FileHandle to, std::uint64_t size, int& error) {
  error = 0;
#if defined(__linux__)
  std::uint64_t copied = 0;
  while (copied < size) {
    // Never ask for more than the input holds: a request past its end fails with EFBIG under a
    // file-size limit even though every byte would fit.
    std::uint64_t want = std::min<std::uint64_t>(size - copied, std::uint64_t{1} << 30);
    ssize_t done = ::copy_file_range(descriptor(from), nullptr, descriptor(to), nullptr,
                                     static_cast<std::size_t>(want), 0);
    if (done > 0) {
      copied += static_cast<std::uint64_t>(done);
      continue;
    }
    if (done == 0) {
      break;  // the input is shorter than it was
    }
    if (errno == EINTR) {
      continue;
    }
    bool cannotCopyHere = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EINVAL || errno == EBADF;
    if (copied == 0 && cannotCopyHere) {
      return 0;
    }
    error = errno;
    return copied;
  }
  return copied;
#else
  (void)from;
  (void)to;
  (void)size;
  return 0;
#endif
}

int removeFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) {
    return 0;
  }
  return errno;
}

int linkFile(const std::string& existing, const std::string& newName) {
  return errorOf(
      ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newName.c_str(), AT_SYMLINK_FOLLOW));
}

int renameOver(const std::string& source, const std::string& target) {
  return errorOf(::rename(source.c_str(), target.c_str()));
}

int syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  int error = errorOf(::fsync(fd));
  ::close(fd);
  return error;
}

std::string resolveLinks(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return name;
  }
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    return name;
  }
  std::string target = resolved;
  std::free(resolved);
  return target;
}

FolderLock lockCurrentFolder() {
  // The descriptor stays open on purpose: the lock lives as long as the process, and the
  // system drops it when the process ends, even when it is killed.
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return FolderLock::unsupported;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return FolderLock::held;
  }
  bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? FolderLock::busy : FolderLock::unsupported;
}

namespace {

// Read by the interrupt handler, which may run between any two instructions of the tool: a
// slot's name is complete before the slot is marked in use, and marked unused before it changes.
struct CleanupSlot {
  char name[PATH_MAX];
  volatile sig_atomic_t inUse;
};
CleanupSlot cleanupSlots[kCleanupSlots];

constexpr int kInterrupts[] = {SIGINT, SIGHUP, SIGTERM};

extern "C" void removeFilesAndEnd(int signal) {
  for (CleanupSlot& slot : cleanupSlots) {
    if (slot.inUse) {
      ::unlink(slot.name);
    }
  }
  // End the way the signal would have ended the process, so the shell sees it.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = removeFilesAndEnd;
  sigfillset(&action.sa_mask);  // one cleanup at a time, even when signals arrive together
  for (int signal : kInterrupts) {
    ::sigaction(signal, &action, nullptr);
  }
}

int removeOnInterrupt(const std::string& name) {
  if (name.size() >= PATH_MAX) {
    return -1;
  }
  for (int i = 0; i < kCleanupSlots; ++i) {
    CleanupSlot& slot = cleanupSlots[i];
    if (!slot.inUse) {
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot.inUse = 1;
      return i;
    }
  }
  return -1;
}

void keepOnInterrupt(int slot) {
  if (slot >= 0 && slot < kCleanupSlots) {
    cleanupSlots[slot].inUse = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
}

void clearScreen() {
  // What "clear" prints or returns does not matter to the run.
  [[maybe_unused]] int ignored = std::system("clear");
}

bool hasWindowOfItsOwn() {
  // A terminal here stays open when the program in it ends.
  return false;
}

void useBinaryStandardStreams() {
  // POSIX streams carry bytes unchanged already.
}

}  // namespace platform
