// The Windows form of SystemErrors.h, and the error mapping every Windows form shares.

#include <cerrno>
#include <cwctype>

#include "platform/ErrorWords.h"
#include "platform/Errors.h"
#include "platform/SystemErrors.h"
#include "platform/Win32.h"

namespace platform {

namespace win32 {

namespace {

std::string narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length, nullptr, nullptr);
  return result;
}

// Windows' own words for a code, in English where the system has them, without the full stop
// and line break its messages end with; empty where it has none.
std::wstring systemWordsFor(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = 0;
  for (DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    length = ::FormatMessageW(flags, nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0,
                              nullptr);
    if (length > 0) {
      break;
    }
  }
  std::wstring words = length > 0 ? std::wstring(text, length) : std::wstring();
  ::LocalFree(text);
  while (!words.empty() && (std::iswspace(words.back()) || words.back() == L'.')) {
    words.pop_back();
  }
  return words;
}

}  // namespace

int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_INVALID_ACCESS:
      return EACCES;
    // Windows refuses a file that another program opened sharing it with no one, or a part of
    // it that another program locked; POSIX has no such refusal to borrow the words of.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kOpenInAnotherProgram;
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
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BUSY:
    case ERROR_PATH_BUSY:
    case ERROR_BUSY_DRIVE:
      return EBUSY;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    case ERROR_DEV_NOT_EXIST:
      return ENODEV;
    // The drive failed the transfer itself. Wine also reports a write past Linux's file-size
    // limit so, which Windows does not have.
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return EIO;
    default:
      // No errno value means the same (a drive that is not ready, a network name that went):
      // the code keeps Windows' own words. Codes past the system's own range are no code a
      // file call gives.
      return code <= 0xFFFF ? kFirstWindowsCode - static_cast<int>(code) : EIO;
  }
}

int lastError() {
  return errnoOf(::GetLastError());
}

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

}  // namespace win32

std::string describeSystemError(int error) {
  if (error <= kFirstWindowsCode) {
    const DWORD code = static_cast<DWORD>(kFirstWindowsCode - error);
    const std::string words = win32::narrow(win32::systemWordsFor(code));
    const std::string number = "Windows error " + std::to_string(code);
    return words.empty() ? number : words + " (" + number + ")";
  }
  // The words glibc's strerror has for every errno the mapping above gives, so a message reads
  // the same on every system (msvcrt's own words differ for some, such as EXDEV).
  return glibcWordsFor(error);
}

}  // namespace platform
