// The Windows form of the calls in Platform.h that ByteStream and WorkingFiles use today. Goes
// away once they move to the handle-based calls of Platform-win32.cpp.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>

#include "worldfile/Platform.h"

namespace platform {

namespace {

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

}  // namespace

bool syncFile(std::FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}

bool renameOver(const std::string& source, const std::string& target) {
  // The C library's rename refuses an existing target here; this replaces it in one step.
  return ::MoveFileExW(wide(source).c_str(), wide(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool syncCurrentFolder() {
  // Windows has no call to sync a folder; NTFS journals its renames itself.
  return true;
}

}  // namespace platform
