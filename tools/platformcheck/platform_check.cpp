// Checks the Windows form of the platform layer on the system it runs on (under wine here, by
// scripts/test-windows): the platform contract's cases (tests/platform/contract), which every
// form runs, then the Windows form's own. With no arguments it runs every case in fresh
// folders and ends with the line "N passed, N failed, N skipped"; "cases NAME..." runs only
// those. The other modes are the second processes the cases start, and the single calls the
// script runs where it can make what the cases can't, such as a full disk.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ContractRunner.h"
#include "Form.h"
#include "PlatformContract.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Interrupts.h"
#include "platform/Terminal.h"
#include "platform/Win32.h"

namespace {

using contract::Checks;
using platform::FileHandle;

// Bytes that text mode would change: line ends, a Ctrl-Z, every byte value.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
  }
  const char special[] = "\r\n\n\x1a\r";
  for (std::size_t i = 0; i + sizeof special < size; i += 4099) {
    std::copy(special, special + sizeof special, bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return bytes;
}

bool writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  platform::Result<FileHandle> out = platform::createNew(name);
  if (!out.ok()) {
    return false;
  }
  bool ok = platform::writeAll(out.value(), bytes.data(), bytes.size()).ok();
  return platform::closeFile(out.value()).ok() && ok;
}

void holdsTheLockAsAFileNoOneShares(Checks& checks) {
  checks.expectError(platform::lockFolder(".", "level.dat.lock"), 0, "lockFolder");
  checks.expect(platform::kindOf("level.dat.lock").ok(), "the lock is a file in the folder");
  checks.expectError(platform::openForReading("level.dat.lock"), platform::kOpenInAnotherProgram,
                     "the lock file shares with no one");
}

void holdsTheDatabaseLockAsLevelDbDoes(Checks& checks) {
  checks.expectError(platform::lockDatabaseFile("LOCK"), 0, "lockDatabaseFile");
  // Shared for reading alone, as the game's library shares it: a second opener for writing,
  // the game, is refused whatever it shares.
  platform::Result<FileHandle> reading = platform::openForReading("LOCK");
  checks.expectError(reading, 0, "the lock file shares with readers");
  if (reading.ok()) {
    (void)platform::closeFile(reading.value());  // read only: nothing to lose
  }
  HANDLE writing = ::CreateFileW(L"LOCK", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD refused = writing == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  if (writing != INVALID_HANDLE_VALUE) {
    ::CloseHandle(writing);
  }
  checks.expect(refused == ERROR_SHARING_VIOLATION,
                "a second opener for writing is refused: Windows error " + std::to_string(refused));
  // The lock belongs to the tool's own handle: closing a reader's handle leaves it held.
  contract::form::Made<contract::form::Process> second =
      contract::form::startHelper({"try-database-lock"}, ".");
  // Its exit code 1: the lock is busy.
  checks.expect(second.value && contract::form::waitFor(*second.value) == 1,
                "another process finds the lock held after a reader closed the file");
}

// Windows' own words for a code, in English, as FormatMessage gives them, without the full stop
// and line break they end with; empty where it has none.
std::string systemWordsFor(DWORD code) {
  char text[512] = {};
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  std::string words(text, length);
  while (!words.empty() && (words.back() == '.' || words.back() == ' ' || words.back() == '\r' ||
                            words.back() == '\n')) {
    words.pop_back();
  }
  return words;
}

void keepsWindowsOwnReasons(Checks& checks) {
  using platform::win32::errnoOf;
  checks.expectError(errnoOf(ERROR_SHARING_VIOLATION), platform::kOpenInAnotherProgram,
                     "a sharing violation");
  checks.expectError(errnoOf(ERROR_LOCK_VIOLATION), platform::kOpenInAnotherProgram,
                     "a lock violation");
  checks.expectError(errnoOf(ERROR_ACCESS_DENIED), EACCES, "access denied");
  checks.expectError(errnoOf(ERROR_DIR_NOT_EMPTY), ENOTEMPTY, "a folder not empty");
  checks.expectError(errnoOf(ERROR_GEN_FAILURE), EIO, "a general failure of the drive");
  // A code no errno value means keeps Windows' own words, and its number.
  const std::string notReadyWords = systemWordsFor(ERROR_NOT_READY);
  const std::string notReady = platform::describeError(errnoOf(ERROR_NOT_READY));
  checks.expect(!notReadyWords.empty() && notReady == notReadyWords + " (Windows error 21)",
                "a drive that is not ready: \"" + notReady + "\", not Windows' own words \"" +
                    notReadyWords + "\" and the number");
  const std::string words4390 = systemWordsFor(4390);
  const std::string unworded = platform::describeError(errnoOf(4390));
  checks.expect(
      unworded == (words4390.empty() ? "Windows error 4390" : words4390 + " (Windows error 4390)"),
      "a code that may have no words of its own: \"" + unworded + "\"");
}

void hasRoomForEveryWorkingFile(Checks& checks) {
  std::vector<platform::CleanupEntry> entries;
  for (std::size_t i = 0; i < platform::kCleanupEntries; ++i) {
    platform::Result<platform::CleanupEntry> entry =
        platform::CleanupEntry::add("name" + std::to_string(i));
    checks.expect(entry.ok(), "the cleanup list has room for entry " + std::to_string(i));
    if (entry.ok()) {
      entries.push_back(std::move(entry.value()));
    }
  }
  checks.expectError(platform::CleanupEntry::add("one-too-many"), platform::kTooManyWorkingFiles,
                     "a full cleanup list");
  entries.erase(entries.begin() + 3);
  checks.expectError(platform::CleanupEntry::add("again"), 0, "an entry that went makes room");
  checks.expectError(platform::CleanupEntry::add(std::string(5000, 'x')), ENAMETOOLONG,
                     "a name too long is refused");
}

void waitsForNoWindowOfItsOwn(Checks& checks) {
  // The checks write into a log, as the tests' runs of the tool write into a pipe: the tool
  // must not then wait at its end for a window that is not there.
  checks.expect(!platform::hasWindowOfItsOwn(), "output into a file is no window of its own");
  // A console of its own, as a double-click gives, can't be had here: wine without a display
  // gives a new console no output that GetConsoleMode accepts.
}

// The contract's cases, then the Windows form's own.
std::vector<contract::Case> everyCase() {
  std::vector<contract::Case> cases = contract::cases();
  cases.push_back({"HoldsTheLockAsAFileNoOneShares", holdsTheLockAsAFileNoOneShares});
  cases.push_back({"HoldsTheDatabaseLockAsLevelDbDoes", holdsTheDatabaseLockAsLevelDbDoes});
  cases.push_back({"KeepsWindowsOwnReasons", keepsWindowsOwnReasons});
  cases.push_back({"HasRoomForEveryWorkingFile", hasRoomForEveryWorkingFile});
  cases.push_back({"WaitsForNoWindowOfItsOwn", waitsForNoWindowOfItsOwn});
  return cases;
}

// Registers files to remove on an interrupt, and waits for one.
int waitForInterrupt() {
  platform::catchInterrupts();
  for (const char* name : {"doomed-1", "doomed-2", "kept"}) {
    writeFile(name, pattern(100));
  }
  platform::Result<platform::CleanupEntry> first = platform::CleanupEntry::add("doomed-1");
  { platform::Result<platform::CleanupEntry> kept = platform::CleanupEntry::add("kept"); }
  platform::Result<platform::CleanupEntry> second = platform::CleanupEntry::add("doomed-2");
  writeFile("ready", {});
  ::Sleep(30000);
  return 3;  // no interrupt came
}

// Writes size bytes into a new file and prints what became of it.
int writeBytes(const std::string& name, std::size_t size) {
  platform::Result<FileHandle> out = platform::createNew(name);
  if (!out.ok()) {
    std::printf("create: %s\n", platform::describeError(out.error()).c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes = pattern(size);
  platform::Status written = platform::writeAll(out.value(), bytes.data(), bytes.size());
  if (written.ok()) {
    written = platform::syncFile(out.value());
  }
  (void)platform::closeFile(out.value());  // the write's or the sync's failure is the one shown
  std::printf("write: %s\n", platform::describeError(written.error()).c_str());
  return written.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::useBinaryStandardStreams();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The contract's second processes are this program again.
  if (std::optional<int> code = contract::runHelper(arguments)) {
    return *code;
  }
  const std::string mode = arguments.empty() ? "" : arguments[0];
  if (mode.empty() || mode == "cases") {
    const std::vector<std::string> only(arguments.begin() + (mode.empty() ? 0 : 1),
                                        arguments.end());
    return contract::runCases("platform check", everyCase(), only);
  }
  if (mode == "wait-for-interrupt") {
    return waitForInterrupt();
  }
  if (mode == "write-bytes" && arguments.size() == 3) {
    return writeBytes(arguments[1], std::strtoull(arguments[2].c_str(), nullptr, 10));
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
