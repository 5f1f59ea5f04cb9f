// The web page's form of FileSystem.h, built with Emscripten. The tool runs in a browser tab on
// the module's in-memory file system, in a folder of its own that the page fills before main
// runs and reads back after it returns. Nothing there outlives the page, and no other program
// shares it: syncs and the folder lock have nothing to do, and there is no kernel to copy in.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/FileSystem.h"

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
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  ::closedir(listing);
  return names;
}

Result<FileHandle> openForReading(const std::string& name) {
  return opened(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
}

Result<FileHandle> createNew(const std::string& name) {
  return opened(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

Result<std::size_t> readSome(FileHandle file, void* buffer, std::size_t size) {
  ssize_t got = ::read(descriptor(file), buffer, size);
  if (got < 0) {
    return Error{errno};
  }
  return static_cast<std::size_t>(got);
}

Status writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = ::write(descriptor(file), next, size);
    if (written < 0) {
      return Error{errno};
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

// Memory has no disk to reach: a file is as safe as it will get the moment it is written. The
// page keeps what the run leaves once main returns.
Status syncFile(FileHandle file) {
  (void)file;
  return {};
}

void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length) {
  (void)file;
  (void)offset;
  (void)length;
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
  return facts;
}

// The in-memory file system keeps permission bits but has no owners to give a file to.
Status applyFacts(FileHandle file, const FileFacts& facts) {
  return statusOf(::fchmod(descriptor(file), static_cast<mode_t>(facts.permissions)));
}

Status shareBlocks(FileHandle from, FileHandle to) {
  (void)from;
  (void)to;
  return Error{kNoKernelCopy};
}

// There is no kernel to copy in: the caller copies through its own buffers.
Result<std::uint64_t> copyInKernel(FileHandle from, FileHandle to, std::uint64_t size) {
  (void)from;
  (void)to;
  (void)size;
  return Error{kNoKernelCopy};
}

Status removeFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) {
    return {};
  }
  return Error{errno};
}

// The in-memory file system has no hard links (it fails with EMLINK), so the tool
// takes its copy fallback, as on a FAT drive.
Status linkFile(const std::string& existing, const std::string& newName) {
  if (::link(existing.c_str(), newName.c_str()) == 0) {
    return {};
  }
  return Error{errno == EMLINK || errno == EPERM || errno == ENOSYS ? kNoHardLinks : errno};
}

Status renameOver(const std::string& source, const std::string& target) {
  return statusOf(::rename(source.c_str(), target.c_str()));
}

// No other program shares the page's file system: a name seen free stays free.
Status renameToFreeName(const std::string& source, const std::string& target) {
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) {
    return Error{EEXIST};
  }
  return statusOf(::rename(source.c_str(), target.c_str()));
}

Status syncFolder(const std::string& folder) {
  (void)folder;
  return {};
}

// The page puts plain files into the folder, never links.
std::string resolveLinks(const std::string& name) {
  return name;
}

// The page runs one module at a time, each on its own file system.
Status lockFolder(const std::string& folder, const std::string& lockName) {
  (void)folder;
  (void)lockName;
  return {};
}

}  // namespace platform
