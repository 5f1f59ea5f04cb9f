// The Windows form of the contract's Form.h, as it runs under wine: second processes by
// CreateProcess of this program, a file held by one that shares it with no one, and another
// drive in Z:\dev\shm, a Linux file system of its own. A file-size limit only Linux's ulimit can
// set, around the whole program.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Form.h"
#include "PlatformContract.h"

namespace contract::form {

namespace {

std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // the contract's names are plain ASCII
}

std::string failed(const std::string& call) {
  return call + " failed with Windows error " + std::to_string(::GetLastError());
}

HANDLE handleOf(Process process) {
  return reinterpret_cast<HANDLE>(process.id);
}

}  // namespace

bool hasHardLinks() {
  return true;
}

bool filesCanBeHeldExclusively() {
  return true;
}

Made<Process> startHelper(const std::vector<std::string>& words, const std::string& folder) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + wide(kHelper);
  for (const std::string& word : words) {
    commandLine += L" " + wide(word);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        wide(folder).c_str(), &startup, &process)) {
    return Made<Process>::cannot(failed("CreateProcess"));
  }
  ::CloseHandle(process.hThread);
  return {Process{reinterpret_cast<std::intptr_t>(process.hProcess)}, {}};
}

int waitFor(Process process) {
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(handleOf(process), 30000) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(handleOf(process), &code);
  if (!ended) {
    ::TerminateProcess(handleOf(process), 9);
  }
  ::CloseHandle(handleOf(process));
  return ended ? static_cast<int>(code) : -1;
}

void kill(Process process) {
  ::TerminateProcess(handleOf(process), 9);
  ::WaitForSingleObject(handleOf(process), 30000);
  ::CloseHandle(handleOf(process));
}

bool waitUntilThere(const std::string& name) {
  for (int i = 0; i < 3000; ++i) {
    if (::GetFileAttributesW(wide(name).c_str()) != INVALID_FILE_ATTRIBUTES) {
      return true;
    }
    ::Sleep(10);
  }
  return false;
}

void sleepMs(int ms) {
  ::Sleep(static_cast<DWORD>(ms));
}

Made<Undo> holdOpen(const std::string& name) {
  // As some programs open a file: sharing it with no one while they have it.
  HANDLE file = ::CreateFileW(wide(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Made<Undo>::cannot(failed("CreateFile " + name));
  }
  return {Undo([file] { ::CloseHandle(file); }), {}};
}

Made<Elsewhere> fileWithoutHardLinksHere() {
  // Wine's drive Z: is Linux's /, whose /dev/shm is a file system of its own, not that of the
  // wine prefix's drive C:, where the cases run: no hard link crosses from one to the other.
  const std::string path = "Z:\\dev\\shm\\zorv-contract-" + std::to_string(::GetCurrentProcessId());
  HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Made<Elsewhere>::cannot(failed("CreateFile " + path));
  }
  ::CloseHandle(file);
  return {Elsewhere{path, Undo([path] { ::DeleteFileW(wide(path).c_str()); })}, {}};
}

Made<Undo> limitFileSizes(std::uint64_t bytes) {
  // Windows has no such limit: the script that runs this program under wine sets Linux's,
  // around the whole program, and says so here.
  const char* set = std::getenv("ZORV_CONTRACT_FILE_SIZE_LIMIT");
  if (set == nullptr || std::to_string(bytes) != set) {
    return Made<Undo>::cannot(
        "Windows has no file-size limit; scripts/test-windows runs this "
        "case alone under Linux's, of " +
        std::to_string(bytes) + " bytes");
  }
  return {Undo(), {}};
}

int fileTooLargeError() {
  // Wine tells a write past Linux's limit as a general failure, which is an input/output error.
  return EIO;
}

Made<FailingFile> fileFailingMidway() {
  return Made<FailingFile>::cannot(
      "wine lets a read through a range another program has locked, the one way to make "
      "Windows fail a read midway");
}

int readFailureError() {
  return EIO;
}

Made<bool> makeSymbolicLink(const std::string& target, const std::string& name) {
  (void)target;
  (void)name;
  return Made<bool>::cannot(
      "a symbolic link on Windows needs a privilege that a player's "
      "account does not have");
}

}  // namespace contract::form
