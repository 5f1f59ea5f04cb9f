// The Windows form of FileSystem.h, with Win32 calls. Files are opened with every share mode, so
// that, as on POSIX, a file another handle has open can still be renamed, replaced or removed.

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Win32.h"

namespace platform {

namespace {

using win32::lastError;
using win32::wide;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a DWORD count; a gibibyte at a time stays well inside it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

FileHandle fileOf(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

Status statusOf(BOOL succeeded) {
  return succeeded ? Status() : Status(Error{lastError()});
}

Result<FileHandle> openWith(const std::string& name, DWORD access, DWORD disposition, DWORD flags) {
  HANDLE handle =
      ::CreateFileW(wide(name).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Error{lastError()};
  }
  return fileOf(handle);
}

bool isFolder(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether another program has the file open sharing it with no one, or at least not its
// removal: a rename over the file is then refused with ERROR_ACCESS_DENIED, the code a file
// that may not be changed also gets.
bool openElsewhere(const std::string& name) {
  HANDLE handle = ::CreateFileW(wide(name).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The reason a rename of source to target failed with code, decided on the code itself: a file
// that another program holds is told so, not as a permission denied.
int renameFailure(DWORD code, const std::string& source, const std::string& target) {
  if (code == ERROR_ACCESS_DENIED && isFolder(target)) {
    return EISDIR;  // as POSIX says of a file renamed over a folder
  }
  if (code == ERROR_ACCESS_DENIED && (openElsewhere(target) || openElsewhere(source))) {
    return kOpenInAnotherProgram;
  }
  return win32::errnoOf(code);
}

// Renames with MoveFileExW, trying again for about a second while another program holds one of
// the files: virus scanners, indexers and cloud sync open a file that was just written for a
// moment, without sharing it.
Status moveFile(const std::string& source, const std::string& target, DWORD flags) {
  constexpr int kTries = 8;
  constexpr DWORD kPauseStepMs = 25;  // 25 ms more before each try: 0.9 s in all
  int failure = 0;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (::MoveFileExW(wide(source).c_str(), wide(target).c_str(), flags)) {
      return {};
    }
    failure = renameFailure(::GetLastError(), source, target);
    if (failure != kOpenInAnotherProgram || attempt == kTries) {
      break;
    }
    ::Sleep(kPauseStepMs * static_cast<DWORD>(attempt));
  }
  return Error{failure};
}

}  // namespace

Result<FileKind> kindOf(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Error{lastError()};
  }
  // Devices have no names in a folder on Windows; what is not a folder is a file.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
}

Result<FileKind> kindOfName(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Error{lastError()};
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return FileKind::link;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
}

Result<std::vector<std::string>> namesIn(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // Windows calls a file searched as a folder an invalid name; POSIX says what it is.
    if (Result<FileKind> kind = kindOf(folder); kind.ok() && kind.value() != FileKind::folder) {
      return Error{ENOTDIR};
    }
    return Error{win32::errnoOf(code)};
  }
  std::vector<std::string> names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    int length = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                       nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), narrow.data(),
                          length, nullptr, nullptr);
    names.push_back(narrow);
  } while (::FindNextFileW(search, &found));
  const DWORD code = ::GetLastError();
  ::FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {
    return Error{win32::errnoOf(code)};
  }
  return names;
}

Result<FileHandle> openForReading(const std::string& name) {
  return openWith(name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

Result<FileHandle> createNew(const std::string& name) {
  // CREATE_NEW fails on any existing name; the reparse-point flag keeps a symbolic link from
  // being followed.
  return openWith(name, GENERIC_WRITE, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
}

Result<std::size_t> readSome(FileHandle file, void* buffer, std::size_t size) {
  DWORD got = 0;
  if (!::ReadFile(handleOf(file), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
    DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
      return std::size_t{0};
    }
    return Error{win32::errnoOf(code)};
  }
  return std::size_t{got};
}

Result<std::size_t> readAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size) {
  char* next = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // On a handle opened for plain reads the offset goes in an OVERLAPPED and the read still
    // waits for its bytes; it moves the handle's position too.
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    if (!::ReadFile(handleOf(file), next + done,
                    static_cast<DWORD>(std::min(size - done, kMaxTransfer)), &got, &at)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_HANDLE_EOF) {
        break;
      }
      return Error{win32::errnoOf(code)};
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

Status writeAll(FileHandle file, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(handleOf(file), next, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                     &written, nullptr)) {
      return Error{lastError()};
    }
    if (written == 0) {
      return Error{EIO};  // a write that makes no progress would loop for ever
    }
    next += written;
    size -= written;
  }
  return {};
}

Status syncFile(FileHandle file) {
  return statusOf(::FlushFileBuffers(handleOf(file)));
}

void startWriteback(FileHandle file, std::uint64_t offset, std::uint64_t length) {
  // Windows has no such hint; syncFile does all the work.
  (void)file;
  (void)offset;
  (void)length;
}

Result<std::uint64_t> positionOf(FileHandle file) {
  LARGE_INTEGER at{};
  if (!::SetFilePointerEx(handleOf(file), LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return Error{lastError()};
  }
  return static_cast<std::uint64_t>(at.QuadPart);
}

Status moveTo(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return statusOf(::SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN));
}

Status closeFile(FileHandle file) {
  return statusOf(::CloseHandle(handleOf(file)));
}

Result<FileFacts> readFacts(FileHandle file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handleOf(file), &size)) {
    return Error{lastError()};
  }
  // Windows files have no permission bits or owner of this kind: a new file gets the folder's
  // access rules, as the world file itself did.
  FileFacts facts;
  facts.size = static_cast<std::uint64_t>(size.QuadPart);
  return facts;
}

Status applyFacts(FileHandle file, const FileFacts& facts) {
  (void)file;
  (void)facts;
  return {};
}

Status shareBlocks(FileHandle from, FileHandle to) {
  // Only ReFS shares blocks, through an ioctl with alignment rules of its own.
  (void)from;
  (void)to;
  return Error{kNoKernelCopy};
}

Result<std::uint64_t> copyInKernel(FileHandle from, FileHandle to, std::uint64_t size) {
  // Windows copies between handles only by block cloning on ReFS, with alignment rules of its
  // own; the caller's buffered copy is the one way that works everywhere.
  (void)from;
  (void)to;
  (void)size;
  return Error{kNoKernelCopy};
}

Status removeFile(const std::string& name) {
  if (::DeleteFileW(wide(name).c_str())) {
    return {};
  }
  DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return {};
  }
  // Windows says only "access denied" for a folder; POSIX says what it is.
  if (code == ERROR_ACCESS_DENIED && isFolder(name)) {
    return Error{EISDIR};
  }
  return Error{win32::errnoOf(code)};
}

Status linkFile(const std::string& existing, const std::string& newName) {
  if (::CreateHardLinkW(wide(newName).c_str(), wide(existing).c_str(), nullptr)) {
    return {};
  }
  DWORD code = ::GetLastError();
  // FAT and exFAT have no hard links.
  if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
      code == ERROR_NOT_SAME_DEVICE || code == ERROR_TOO_MANY_LINKS) {
    return Error{kNoHardLinks};
  }
  return Error{win32::errnoOf(code)};
}

Status renameOver(const std::string& source, const std::string& target) {
  // The C library's rename refuses an existing target here; this replaces it in one step.
  return moveFile(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

Status renameToFreeName(const std::string& source, const std::string& target) {
  // Without MOVEFILE_REPLACE_EXISTING a taken name is refused.
  return moveFile(source, target, MOVEFILE_WRITE_THROUGH);
}

Status syncFolder(const std::string& folder) {
  // NTFS journals its renames itself; Windows has no call to sync a folder.
  (void)folder;
  return {};
}

Result<std::string> resolveLinks(const std::string& name) {
  return name;
}

Status lockFolder(const std::string& folder, const std::string& lockName) {
  // A lock file no other handle may share, removed by the system when the handle closes, which
  // it does when the process ends however it ends. The handle stays open on purpose and is not
  // inherited by child processes.
  const std::string path = folder == "." ? lockName : folder + "\\" + lockName;
  static std::vector<std::wstring> held;
  wchar_t full[MAX_PATH];
  DWORD length = ::GetFullPathNameW(wide(path).c_str(), MAX_PATH, full, nullptr);
  const std::wstring identity = length > 0 && length < MAX_PATH ? full : wide(path);
  if (std::find(held.begin(), held.end(), identity) != held.end()) {
    return {};
  }
  HANDLE handle = ::CreateFileW(
      identity.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    return Error{code == ERROR_SHARING_VIOLATION ? kFolderInUse : win32::errnoOf(code)};
  }
  held.push_back(identity);
  return {};
}

Status lockDatabaseFile(const std::string& name) {
  // As LevelDB's Windows form takes it: opened for reading and writing, shared only for
  // reading, so that a second opener for writing is refused, and locked whole. The handle
  // stays open until the process ends, when the system drops the lock; the file stays.
  static std::vector<std::wstring> held;
  wchar_t full[MAX_PATH];
  DWORD length = ::GetFullPathNameW(wide(name).c_str(), MAX_PATH, full, nullptr);
  const std::wstring identity = length > 0 && length < MAX_PATH ? full : wide(name);
  if (std::find(held.begin(), held.end(), identity) != held.end()) {
    return {};
  }
  HANDLE handle = ::CreateFileW(identity.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    return Error{code == ERROR_SHARING_VIOLATION ? kDatabaseInUse : win32::errnoOf(code)};
  }
  OVERLAPPED whole{};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
    DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    return Error{code == ERROR_LOCK_VIOLATION ? kDatabaseInUse : win32::errnoOf(code)};
  }
  held.push_back(identity);
  return {};
}

}  // namespace platform
