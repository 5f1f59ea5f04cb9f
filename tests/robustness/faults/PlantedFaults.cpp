// A library the fault tests preload into the tool (LD_PRELOAD) to plant the faults strace cannot
// make: a write that really writes part of its bytes, and a kernel copy that copies part of a
// file and then fails. Environment variables choose the faults; without them every call is the
// C library's own. Only calls on regular files are touched, so the tool's standard output and
// the programs it starts (the shell that clears the screen) work as ever. Linux only.
//
//   ZORV_FAULT_KERNEL_COPY=missing     copy_file_range fails with ENOSYS, as on kernels and
//                                      sandboxes without it
//   ZORV_FAULT_KERNEL_COPY=half        the first copy moves half of what it is asked for and
//                                      then fails with EINVAL, and so does every later one
//   ZORV_FAULT_KERNEL_COPY=half-later  the same from the second copy on, after a first one
//                                      that works (the kernel stopping part way through a
//                                      file of several steps), with EXDEV
//   ZORV_FAULT_SHORT_WRITE=half        every other write writes half its bytes (one at least)
//                                      and says so; the write after it goes through whole
//   ZORV_FAULT_SHORT_WRITE=one-byte    the same with one byte
//   ZORV_FAULT_LINKS=none              link and linkat fail with EPERM, as on FAT and exFAT

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool planted(const char* variable, const char* value) {
  const char* set = std::getenv(variable);
  return set != nullptr && std::strcmp(set, value) == 0;
}

bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

template <class Function>
Function realCall(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write realWrite = realCall<Write>("write");
  static bool lastWasShort = false;
  const bool half = planted("ZORV_FAULT_SHORT_WRITE", "half");
  const bool oneByte = planted("ZORV_FAULT_SHORT_WRITE", "one-byte");
  if ((!half && !oneByte) || size < 2 || !isRegularFile(fd)) {
    return realWrite(fd, bytes, size);
  }
  if (lastWasShort) {
    lastWasShort = false;
    return realWrite(fd, bytes, size);
  }
  lastWasShort = true;
  return realWrite(fd, bytes, half ? size / 2 : 1);
}

ssize_t copy_file_range(int fdIn, off64_t* offsetIn, int fdOut, off64_t* offsetOut, size_t size,
                        unsigned int flags) {
  using Copy = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int);
  static const Copy realCopy = realCall<Copy>("copy_file_range");
  static bool failedBefore = false;
  if (planted("ZORV_FAULT_KERNEL_COPY", "missing")) {
    errno = ENOSYS;
    return -1;
  }
  static int copies = 0;
  const bool half = planted("ZORV_FAULT_KERNEL_COPY", "half");
  const bool halfLater = planted("ZORV_FAULT_KERNEL_COPY", "half-later");
  if ((half || (halfLater && ++copies > 1)) && isRegularFile(fdOut)) {
    if (!failedBefore && size >= 2) {
      // The bytes are really copied and both positions moved on, but the call reports none.
      (void)realCopy(fdIn, offsetIn, fdOut, offsetOut, size / 2, flags);
    }
    failedBefore = true;
    errno = half ? EINVAL : EXDEV;
    return -1;
  }
  return realCopy(fdIn, offsetIn, fdOut, offsetOut, size, flags);
}

int link(const char* existing, const char* newName) {
  using Link = int (*)(const char*, const char*);
  static const Link realLink = realCall<Link>("link");
  if (planted("ZORV_FAULT_LINKS", "none")) {
    errno = EPERM;
    return -1;
  }
  return realLink(existing, newName);
}

int linkat(int folderOfExisting, const char* existing, int folderOfNew, const char* newName,
           int flags) {
  using Linkat = int (*)(int, const char*, int, const char*, int);
  static const Linkat realLinkat = realCall<Linkat>("linkat");
  if (planted("ZORV_FAULT_LINKS", "none")) {
    errno = EPERM;
    return -1;
  }
  return realLinkat(folderOfExisting, existing, folderOfNew, newName, flags);
}

}  // extern "C"
