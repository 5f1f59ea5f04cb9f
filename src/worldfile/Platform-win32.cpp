// The Windows form of Platform.h, with Win32 calls. Files are opened with every share mode, so
// that, as on POSIX, a file another handle has open can still be renamed, replaced or removed.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "worldfile/Platform.h"

namespace platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a DWORD count; a gibibyte at a time stays well inside it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

FileHandle fileOf(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

// Windows' error codes as the errno values the rest of the tool knows.
int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int lastError() {
  return errnoOf(::GetLastError());
}

int errorUnless(BOOL succeeded) {
  return succeeded ? 0 : lastError();
}

// Names are UTF-8 (plain ASCII in practice); the W calls take UTF-16.
std::wstring wide(const std::string& name) {
  if (name.empty()) {
    return {};
  }
  int length =
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), result.data(),
                        length);
  return result;
}

Opened openWith(const std::string& name, DWORD access, DWORD disposition, DWORD flags) {
  HANDLE handle =
      ::CreateFileW(wide(name).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  return handle == INVALID_HANDLE_VALUE ? Opened{kNoFile, lastError()} : Opened{fileOf(handle), 0};
}

}  // namespace

std::string describeError(int error) {
  // The words glibc's strerror has for every error the mapping above gives, so a message reads
  // the same on every system (msvcrt's own words differ for some, such as EXDEV).
  switch (error) {
    case 0:
      return "Success";
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EEXIST:
      return "File exists";
    case ENOSPC:
      return "No space left on device";
    case EFBIG:
      return "File too large";
    case EXDEV:
      return "Invalid cross-device link";
    case EOPNOTSUPP:
      return "Operation not supported";
    case EBADF:
      return "Bad file descriptor";
    case EINVAL:
      return "Invalid argument";
    case ENAMETOOLONG:
      return "File name too long";
    case EROFS:
      return "Read-only file system";
    case ENOMEM:
      return "Cannot allocate memory";
    case EIO:
      return "Input/output error";
    default:
      return "Unknown error " + std::to_string(error);
  }
}

Opened openForReading(const std::string& name) {
  return openWith(name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

Opened createNew(const std::string& name) {
  // CREATE_NEW fails on any existing name; the reparse-point flag keeps a symbolic link from
  // being followed.
  return openWith(name, GENERIC_WRITE, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
}

std::int64_t readSome(FileHandle file, void* buffer, std::size_t size, int& error) {
  DWORD got = 0;
  if (!::ReadFile(handleOf(file), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
    DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
      return 0;
    }
    error = errnoOf(code);
    return -1;
  }
  return got;
}

int writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(handleOf(file), next, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                     &written, nullptr)) {
      return lastError();
    }
    if (written == 0) {
      return EIO;  // a write that makes no progress would loop for ever
    }
    next += written;
    size -= written;
  }
  return 0;
}

int syncFile(FileHandle file) {
  return errorUnless(::FlushFileBuffers(handleOf(file)));
}

void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length) {
  // Windows has no such hint; syncFile does all the work.
  (void)file;
  (void)offset;
  (void)length;
}

int closeFile(FileHandle file) {
  return errorUnless(::CloseHandle(handleOf(file)));
}

int readFacts(FileHandle file, FileFacts& facts) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handleOf(file), &size)) {
    return lastError();
  }
  facts.size = static_cast<std::uint64_t>(size.QuadPart);
  // Windows files have no permission bits or owner of this kind: a new file gets the folder's
  // access rules, as the world file itself did.
  facts.permissions = 0;
  facts.owner = -1;
  facts.group = -1;
  return 0;
}

int applyFacts(FileHandle file, const FileFacts& facts) {
  (void)file;
  (void)facts;
  return 0;
}

bool shareBlocks(FileHandle from, FileHandle to) {
  // Only ReFS shares blocks, through an ioctl with alignment rules of its own.
  (void)from;
  (void)to;
  return false;
}

std::uint64_t copyInKernel(FileHandle from, FileHandle to, std::uint64_t size, int& error) {
  // Windows copies between handles only by block cloning on ReFS, with alignment rules of its
  // own; the caller's buffered copy is the one way that works everywhere.
  (void)from;
  (void)to;
  (void)size;
  error = 0;
  return 0;
}

int removeFile(const std::string& name) {
  if (::DeleteFileW(wide(name).c_str())) {
    return 0;
  }
  DWORD code = ::GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : errnoOf(code);
}

int linkFile(const std::string& existing, const std::string& newName) {
  return errorUnless(::CreateHardLinkW(wide(newName).c_str(), wide(existing).c_str(), nullptr));
}

int renameOver(const std::string& source, const std::string& target) {
  // The C library's rename refuses an existing target here; this replaces it in one step.
  return errorUnless(::MoveFileExW(wide(source).c_str(), wide(target).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

int syncFolder(const std::string& folder) {
  // NTFS journals its renames itself; Windows has no call to sync a folder.
  (void)folder;
  return 0;
}

std::string resolveLinks(const std::string& name) {
  return name;
}

FolderLock lockCurrentFolder() {
  // A lock file no other handle may share, removed by the system when the handle closes, which
  // it does when the process ends however it ends. The handle stays open on purpose and is not
  // inherited by child processes.
  HANDLE handle = ::CreateFileW(
      L"level.dat.lock", GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    return FolderLock::held;
  }
  DWORD code = ::GetLastError();
  return code == ERROR_SHARING_VIOLATION ? FolderLock::busy : FolderLock::unsupported;
}

namespace {

// Read by the control handler, which Windows runs on a thread of its own at any moment: a
// slot's name is complete before the slot is marked in use, and marked unused before it
// changes. Names are kept in UTF-16 so the handler only has to delete them.
constexpr std::size_t kCleanupNameSize = 4096;
struct CleanupSlot {
  wchar_t name[kCleanupNameSize];
  volatile LONG inUse;
};
CleanupSlot cleanupSlots[kCleanupSlots];

BOOL WINAPI removeFilesAndEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // One cleanup at a time, even when events arrive together: the first one ends the process.
  static volatile LONG cleaning = 0;
  if (::InterlockedExchange(&cleaning, 1) != 0) {
    ::Sleep(INFINITE);
  }
  for (CleanupSlot& slot : cleanupSlots) {
    if (::InterlockedCompareExchange(&slot.inUse, 0, 0) != 0) {
      ::DeleteFileW(slot.name);
    }
  }
  // End the way Ctrl-C ends a console program, so the shell sees it.
  ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void catchInterrupts() {
  ::SetConsoleCtrlHandler(removeFilesAndEnd, TRUE);
}

int removeOnInterrupt(const std::string& name) {
  std::wstring wideName = wide(name);
  if (wideName.empty() || wideName.size() >= kCleanupNameSize) {
    return -1;
  }
  for (int i = 0; i < kCleanupSlots; ++i) {
    CleanupSlot& slot = cleanupSlots[i];
    if (::InterlockedCompareExchange(&slot.inUse, 0, 0) == 0) {
      std::copy(wideName.c_str(), wideName.c_str() + wideName.size() + 1, slot.name);
      ::InterlockedExchange(&slot.inUse, 1);  // a full barrier: the name is there first
      return i;
    }
  }
  return -1;
}

void keepOnInterrupt(int slot) {
  if (slot >= 0 && slot < kCleanupSlots) {
    ::InterlockedExchange(&cleanupSlots[slot].inUse, 0);
  }
}

void clearScreen() {
  // Only a real console is cleared: into a redirected output "cls" would write a form feed.
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return;
  }
  std::fflush(stdout);
  [[maybe_unused]] int ignored = std::system("cls");
}

bool hasWindowOfItsOwn() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return false;
  }
  // A terminal's shell shares its console with the tool; a double-click gives the tool one
  // that nobody else is attached to.
  DWORD attached[2];
  return ::GetConsoleProcessList(attached, 2) == 1;
}

void useBinaryStandardStreams() {
  // Text mode would turn "\n" into "\r\n" on output and end the input at a Ctrl-Z byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
