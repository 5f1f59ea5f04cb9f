// The web page's form of Platform.h, built with Emscripten. The tool runs in a browser tab on
// the module's in-memory file system, in a folder of its own that the page fills before main
// runs and reads back after it returns. Nothing there outlives the page, and no other program
// shares it: syncs, the folder lock and the interrupt cleanup have nothing to do. The page
// holds the terminal; standard input is a stream of the lines typed there (see
// useBinaryStandardStreams), and clearing the screen writes the terminal's clear sequence.

#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "worldfile/Platform.h"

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
  ssize_t got = ::read(descriptor(file), buffer, size);
  if (got < 0) {
    error = errno;
    return -1;
  }
  return got;
}

int writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = ::write(descriptor(file), next, size);
    if (written < 0) {
      return errno;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Memory has no disk to reach: a file is as safe as it will get the moment it is written. The
// page keeps what the run leaves once main returns.
int syncFile(FileHandle) {
  return 0;
}

void startWriteback(FileHandle, std::uint64_t, std::uint64_t) {}

int closeFile(FileHandle file) {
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

// The in-memory file system keeps permission bits but has no owners to give a file to.
int applyFacts(FileHandle file, const FileFacts& facts) {
  return errorOf(::fchmod(descriptor(file), static_cast<mode_t>(facts.permissions)));
}

bool shareBlocks(FileHandle, FileHandle) {
  return false;
}

// There is no kernel to copy in: the caller copies through its own buffer.
std::uint64_t copyInKernel(FileHandle, FileHandle, std::uint64_t, int& error) {
  error = 0;
  return 0;
}

int removeFile(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) {
    return 0;
  }
  return errno;
}

// The in-memory file system has no second names for a file (it fails with EMLINK), so the tool
// takes its copy fallback, as on a FAT drive.
int linkFile(const std::string& existing, const std::string& newName) {
  return errorOf(::link(existing.c_str(), newName.c_str()));
}

int renameOver(const std::string& source, const std::string& target) {
  return errorOf(::rename(source.c_str(), target.c_str()));
}

int syncFolder(const std::string&) {
  return 0;
}

// The page puts plain files into the folder, never links.
std::string resolveLinks(const std::string& name) {
  return name;
}

// The page runs one module at a time, each on its own file system.
FolderLock lockCurrentFolder() {
  return FolderLock::held;
}

// A tab that closes takes the whole file system with it; there is nothing to clean up after.
void catchInterrupts() {}

int removeOnInterrupt(const std::string&) {
  return -1;
}

void keepOnInterrupt(int) {}

void clearScreen() {
  // Home, erase the screen, erase the scrollback: what "clear" prints for an xterm.
  std::fputs("\x1b[H\x1b[2J\x1b[3J", stdout);
  std::fflush(stdout);
}

bool hasWindowOfItsOwn() {
  return false;
}

namespace {

// Waits for the page to hand over typed input: up to capacity bytes into buffer, at least one
// unless input has ended, which returns 0. Asyncify suspends the whole C++ stack meanwhile, so
// the tool reads as if from a blocking terminal.
EM_ASYNC_JS(int, waitForTypedInput, (char* buffer, int capacity), {
  const bytes = await Module.zorvReadInput(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Standard input as the page's line discipline delivers it: whole lines, once Enter is
// pressed, and the end of input at Ctrl-D.
class TypedInput : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() == egptr()) {
      int got = waitForTypedInput(buffer_, static_cast<int>(sizeof buffer_));
      if (got <= 0) {
        return traits_type::eof();
      }
      setg(buffer_, buffer_, buffer_ + got);
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[4096];
};

}  // namespace

// Emscripten's own standard input would ask with the browser's prompt dialog: standard input
// reads what is typed in the page instead. Output reaches the page a byte at a time, unchanged.
void useBinaryStandardStreams() {
  static TypedInput typed;
  std::cin.rdbuf(&typed);
}

}  // namespace platform
