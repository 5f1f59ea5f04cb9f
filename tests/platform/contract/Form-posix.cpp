// The POSIX form of the contract's Form.h, for Linux: second processes by fork and exec of
// /proc/self/exe, another file system in /dev/shm, file-size limits by setrlimit and a read that
// fails midway from /proc/self/mem.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Form.h"
#include "PlatformContract.h"

namespace contract::form {

namespace {

std::string failed(const std::string& call) {
  return call + ": " + std::strerror(errno);
}

}  // namespace

bool hasHardLinks() {
  return true;
}

bool filesCanBeHeldExclusively() {
  return false;
}

Made<Process> startHelper(const std::vector<std::string>& words, const std::string& folder) {
  // Everything the child needs is made before the fork: it only changes folder and execs.
  std::vector<std::string> arguments = {"/proc/self/exe", kHelper};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    return Made<Process>::cannot(failed("fork"));
  }
  if (pid == 0) {
    if (::chdir(folder.c_str()) == 0) {
      ::execv("/proc/self/exe", argv.data());
    }
    ::_exit(127);
  }
  return {Process{pid}, {}};
}

int waitFor(Process process) {
  const pid_t pid = static_cast<pid_t>(process.id);
  for (int i = 0; i < 3000; ++i) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (ended < 0) {
      return -1;
    }
    sleepMs(10);
  }
  kill(process);
  return -1;
}

void kill(Process process) {
  const pid_t pid = static_cast<pid_t>(process.id);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

bool waitUntilThere(const std::string& name) {
  for (int i = 0; i < 3000; ++i) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0) {
      return true;
    }
    sleepMs(10);
  }
  return false;
}

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Made<Undo> holdOpen(const std::string& name) {
  // POSIX has no way to keep other programs from a file: this is the most a program can do.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return Made<Undo>::cannot(failed("open " + name));
  }
  return {Undo([fd] { ::close(fd); }), {}};
}

Made<Elsewhere> fileWithoutHardLinksHere() {
  // No hard link can cross from one file system to another (EXDEV).
  struct stat here {};
  struct stat shm {};
  if (::stat(".", &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    return Made<Elsewhere>::cannot("no /dev/shm on another file system than " +
                                   std::filesystem::current_path().string());
  }
  std::string path = "/dev/shm/zorv-contract-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    return Made<Elsewhere>::cannot(failed("mkstemp in /dev/shm"));
  }
  ::close(fd);
  return {Elsewhere{path, Undo([path] { ::unlink(path.c_str()); })}, {}};
}

Made<Undo> limitFileSizes(std::uint64_t bytes) {
  struct rlimit before {};
  if (::getrlimit(RLIMIT_FSIZE, &before) != 0) {
    return Made<Undo>::cannot(failed("getrlimit"));
  }
  struct rlimit limited = before;
  limited.rlim_cur = static_cast<rlim_t>(bytes);
  // Without SIGXFSZ ignored, a write past the limit would end the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  if (::sigaction(SIGXFSZ, &ignore, &previous) != 0) {
    return Made<Undo>::cannot(failed("sigaction"));
  }
  if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
    const std::string why = failed("setrlimit");
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return Made<Undo>::cannot(why);
  }
  return {Undo([before, previous] {
            ::setrlimit(RLIMIT_FSIZE, &before);
            ::sigaction(SIGXFSZ, &previous, nullptr);
          }),
          {}};
}

int fileTooLargeError() {
  return EFBIG;
}

Made<FailingFile> fileFailingMidway() {
  // The process's own memory read as a file: a mapping of two pages of a file one page long
  // reads its first page, and fails at the second, past the end of the mapped file.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const int mapped = ::open("one-page", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (mapped < 0 || ::ftruncate(mapped, static_cast<off_t>(page)) != 0) {
    return Made<FailingFile>::cannot(failed("a file of one page"));
  }
  void* memory = ::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, mapped, 0);
  ::close(mapped);
  if (memory == MAP_FAILED) {
    return Made<FailingFile>::cannot(failed("mmap"));
  }
  const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (fd < 0 ||
      ::lseek(fd, static_cast<off_t>(reinterpret_cast<std::uintptr_t>(memory)), SEEK_SET) < 0) {
    const std::string why = failed("/proc/self/mem");
    ::munmap(memory, 2 * page);
    return Made<FailingFile>::cannot(why);
  }
  return {FailingFile{platform::FileHandle{fd}, page, Undo([fd, memory, page] {
                        ::close(fd);
                        ::munmap(memory, 2 * page);
                      })},
          {}};
}

int readFailureError() {
  return EIO;
}

Made<bool> makeSymbolicLink(const std::string& target, const std::string& name) {
  if (::symlink(target.c_str(), name.c_str()) != 0) {
    return Made<bool>::cannot(failed("symlink"));
  }
  return {true, {}};
}

}  // namespace contract::form
