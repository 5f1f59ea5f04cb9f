// Checks every call of the Windows form of the platform layer on the system it runs on (under
// wine here, by scripts/test-windows). With no arguments it runs the checks in a fresh folder below
// the current one and ends with the line "N passed, N failed". The other modes are the second
// processes some checks need, and the single calls the script runs under a full disk or a
// file-size limit.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Interrupts.h"
#include "platform/Terminal.h"

namespace {

namespace fs = std::filesystem;
using platform::FileHandle;

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

std::string errorText(int error) {
  return std::to_string(error) + " (" + platform::describeError(error) + ")";
}

void checkError(int actual, int expected, const std::string& what) {
  check(actual == expected,
        what + ": error " + errorText(actual) + ", expected " + errorText(expected));
}

template <class T>
void checkError(const platform::Result<T>& result, int expected, const std::string& what) {
  checkError(result.error(), expected, what);
}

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

// Every byte of a file through readSome, or nothing when it can't be read.
std::vector<std::uint8_t> readFile(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  platform::Result<FileHandle> in = platform::openForReading(name);
  if (!in.ok()) {
    return bytes;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    platform::Result<std::size_t> got = platform::readSome(in.value(), buffer, sizeof buffer);
    if (!got.ok() || got.value() == 0) {
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got.value());
  }
  (void)platform::closeFile(in.value());
  return bytes;
}

bool exists(const std::string& name) {
  std::error_code ignored;
  return fs::exists(name, ignored);
}

// Starts this program again in folder with one argument, the mode.
PROCESS_INFORMATION startSelf(const std::wstring& mode, const fs::path& folder) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + mode;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.wstring().c_str(), &startup, &process)) {
    process.hProcess = nullptr;
  }
  return process;
}

DWORD waitFor(PROCESS_INFORMATION& process) {
  DWORD code = 0xFFFFFFFF;
  if (process.hProcess == nullptr) {
    return code;
  }
  ::WaitForSingleObject(process.hProcess, 30000);
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return code;
}

DWORD runSelf(const std::wstring& mode, const fs::path& folder) {
  PROCESS_INFORMATION process = startSelf(mode, folder);
  return waitFor(process);
}

bool waitUntilExists(const fs::path& name) {
  for (int i = 0; i < 3000; ++i) {
    std::error_code ignored;
    if (fs::exists(name, ignored)) {
      return true;
    }
    ::Sleep(10);
  }
  return false;
}

// Exit codes of the lock modes: 0 held, 1 held by another process, 2 any other error.
DWORD lockCode(const platform::Status& lock) {
  if (lock.ok()) {
    return 0;
  }
  return lock.error() == platform::kFolderInUse ? 1 : 2;
}

DWORD lockHere() {
  return lockCode(platform::lockFolder(".", "level.dat.lock"));
}

void checkCreateAndOpen() {
  platform::Result<FileHandle> created = platform::createNew("new.dat");
  checkError(created, 0, "createNew of a new name");
  check(created.ok() && created.value() != platform::kNoFile, "createNew gives a handle");
  checkError(platform::createNew("new.dat"), EEXIST, "createNew of a name that is there");
  checkError(platform::closeFile(created.value()), 0, "closeFile");

  checkError(platform::openForReading("missing.dat"), ENOENT, "openForReading of a missing name");
  checkError(platform::createNew("no-such-folder\\new.dat"), ENOENT,
             "createNew in a missing folder");

  platform::Result<platform::FileKind> file = platform::kindOf("new.dat");
  check(file.ok() && file.value() == platform::FileKind::regular, "kindOf a file");
  fs::create_directory("a-folder");
  platform::Result<platform::FileKind> folder = platform::kindOf("a-folder");
  check(folder.ok() && folder.value() == platform::FileKind::folder, "kindOf a folder");
  checkError(platform::kindOf("missing.dat"), ENOENT, "kindOf a missing name");
}

void checkWriteAndRead() {
  const std::vector<std::uint8_t> bytes = pattern(200001);
  platform::Result<FileHandle> created = platform::createNew("bytes.dat");
  checkError(created, 0, "createNew");
  const FileHandle out = created.value();
  checkError(platform::writeAll(out, bytes.data(), bytes.size()), 0, "writeAll");
  platform::startWriteback(out, 0, bytes.size());
  checkError(platform::syncFile(out), 0, "syncFile");
  platform::Result<platform::FileFacts> facts = platform::readFacts(out);
  checkError(facts, 0, "readFacts");
  check(facts.ok() && facts.value().size == bytes.size(), "readFacts gives the size written");
  checkError(platform::applyFacts(out, facts.value()), 0, "applyFacts");
  platform::Result<std::uint64_t> end = platform::positionOf(out);
  check(end.ok() && end.value() == bytes.size(), "positionOf gives the end after writing");
  const FileHandle source = platform::openForReading("bytes.dat").value();
  checkError(platform::moveTo(source, 100000), 0, "moveTo");
  platform::Result<std::uint64_t> moved = platform::positionOf(source);
  check(moved.ok() && moved.value() == 100000, "positionOf gives the place moved to");
  std::uint8_t fromThere = 0;
  platform::Result<std::size_t> one = platform::readSome(source, &fromThere, 1);
  check(one.ok() && one.value() == 1 && fromThere == bytes[100000],
        "readSome reads on from the place moved to");
  checkError(platform::moveTo(source, 0), 0, "moveTo the start");
  checkError(platform::copyInKernel(source, out, 10), platform::kNoKernelCopy,
             "copyInKernel leaves the copy to the caller");
  checkError(platform::shareBlocks(source, out), platform::kNoKernelCopy,
             "shareBlocks leaves it to the caller");
  (void)platform::closeFile(source);
  checkError(platform::closeFile(out), 0, "closeFile after writing");

  check(readFile("bytes.dat") == bytes, "readSome gives back every byte as written");
  check(fs::file_size("bytes.dat") == bytes.size(), "the file on disk is as long as written");

  const FileHandle in = platform::openForReading("bytes.dat").value();
  std::uint8_t buffer[10];
  platform::Result<std::size_t> none = platform::readSome(in, buffer, 0);
  check(none.ok() && none.value() == 0, "readSome of no bytes gives 0");
  std::vector<std::uint8_t> rest(bytes.size() + 10);
  platform::Result<std::size_t> got = platform::readSome(in, rest.data(), rest.size());
  check(got.ok() && got.value() > 0 && got.value() <= bytes.size(), "readSome reads some");
  while (got.ok() && got.value() > 0) {
    got = platform::readSome(in, rest.data(), rest.size());
  }
  check(got.ok() && got.value() == 0, "readSome gives 0 at the end of the file");
  std::uint8_t at[10];
  got = platform::readAt(in, 150000, at, sizeof at);
  check(got.ok() && got.value() == sizeof at && std::equal(at, at + 10, bytes.begin() + 150000),
        "readAt reads from the offset given");
  got = platform::readAt(in, bytes.size() - 4, at, sizeof at);
  check(got.ok() && got.value() == 4 && std::equal(at, at + 4, bytes.end() - 4),
        "readAt reads up to the end of the file");
  got = platform::readAt(in, bytes.size() + 100, at, sizeof at);
  check(got.ok() && got.value() == 0, "readAt past the end reads nothing");
  (void)platform::closeFile(in);
}

void checkRenameLinkRemove() {
  writeFile("old.dat", pattern(1000));
  writeFile("new.dat2", pattern(3000));
  checkError(platform::renameOver("new.dat2", "old.dat"), 0, "renameOver an existing file");
  check(readFile("old.dat") == pattern(3000), "renameOver leaves the new contents");
  check(!exists("new.dat2"), "renameOver leaves no source behind");
  checkError(platform::renameOver("fresh.dat", "old.dat"), ENOENT, "renameOver of a missing file");
  check(readFile("old.dat") == pattern(3000), "a failed renameOver keeps the target");
  writeFile("fresh.dat", pattern(10));
  checkError(platform::renameOver("fresh.dat", "other.dat"), 0, "renameOver to a free name");
  check(readFile("other.dat") == pattern(10), "renameOver to a free name moves the file");

  checkError(platform::linkFile("old.dat", "second-name.dat"), 0, "linkFile");
  check(readFile("second-name.dat") == pattern(3000), "the second name has the same bytes");
  checkError(platform::linkFile("old.dat", "other.dat"), EEXIST, "linkFile onto a taken name");
  checkError(platform::linkFile("missing.dat", "link.dat"), ENOENT, "linkFile of a missing file");

  checkError(platform::removeFile("second-name.dat"), 0, "removeFile");
  check(!exists("second-name.dat"), "removeFile takes the name away");
  check(readFile("old.dat") == pattern(3000), "removing one name keeps the other");
  checkError(platform::removeFile("second-name.dat"), 0, "removeFile of a missing name");
  fs::create_directory("levelhealth.dat");
  checkError(platform::removeFile("levelhealth.dat"), EISDIR, "removeFile of a folder");
  check(fs::is_directory("levelhealth.dat"), "a folder is not removed as a file");

  // As on POSIX, a file that is open can be removed and replaced.
  const FileHandle reading = platform::openForReading("old.dat").value();
  checkError(platform::removeFile("old.dat"), 0, "removeFile of an open file");
  (void)platform::closeFile(reading);
  check(!exists("old.dat"), "an open file removed is gone once closed");
  writeFile("target.dat", pattern(5));
  writeFile("source.dat", pattern(6));
  const FileHandle writing = platform::openForReading("source.dat").value();
  checkError(platform::renameOver("source.dat", "target.dat"), 0, "renameOver of an open file");
  (void)platform::closeFile(writing);
  check(readFile("target.dat") == pattern(6), "an open file renamed over has its bytes");

  writeFile("earlier.dat", pattern(7));
  checkError(platform::renameToFreeName("earlier.dat", "target.dat"), EEXIST,
             "renameToFreeName onto a taken name");
  check(readFile("target.dat") == pattern(6), "renameToFreeName leaves a taken name's file");
  checkError(platform::renameToFreeName("earlier.dat", "kept.dat"), 0, "renameToFreeName");
  check(readFile("kept.dat") == pattern(7) && !exists("earlier.dat"),
        "renameToFreeName moves the file");
  platform::Result<std::vector<std::string>> names = platform::namesIn(".");
  check(names.ok() && std::find(names.value().begin(), names.value().end(), "kept.dat") !=
                          names.value().end(),
        "namesIn lists the folder's files");
  check(names.ok() &&
            std::find(names.value().begin(), names.value().end(), ".") == names.value().end(),
        "namesIn leaves out . and ..");
  platform::Result<platform::FileKind> kind = platform::kindOfName("kept.dat");
  check(kind.ok() && kind.value() == platform::FileKind::regular, "kindOfName of a file");

  checkError(platform::syncFolder("."), 0, "syncFolder");
  check(platform::resolveLinks("target.dat") == "target.dat", "resolveLinks gives the name");
}

void checkLock() {
  check(lockHere() == 0, "lockFolder");
  check(lockHere() == 0, "lockFolder of a folder this process holds");
  check(exists("level.dat.lock"), "the lock is a file in the folder");
  checkError(platform::openForReading("level.dat.lock"), EACCES,
             "the lock file shares with no one");
  check(runSelf(L"try-lock", fs::current_path()) == 1, "a second process finds the lock busy");
  fs::create_directory("world-folder");
  checkError(platform::lockFolder("world-folder", "level.dat.lock"), 0,
             "lockFolder of another folder");
  check(exists("world-folder\\level.dat.lock"), "the other folder's lock is a file in it");

  fs::create_directory("ended");
  check(runSelf(L"try-lock", "ended") == 0, "a process takes the lock of another folder");
  check(!exists("ended\\level.dat.lock"), "a process that exits leaves no lock file");
  check(runSelf(L"try-lock", "ended") == 0, "the lock is free after the process ended");

  fs::create_directory("killed");
  PROCESS_INFORMATION holder = startSelf(L"hold-lock", "killed");
  check(waitUntilExists("killed\\holding"), "a process holds the lock");
  check(runSelf(L"try-lock", "killed") == 1, "the lock is busy while it is held");
  ::TerminateProcess(holder.hProcess, 9);
  waitFor(holder);
  check(!exists("killed\\level.dat.lock"), "a killed process leaves no lock file");
  check(runSelf(L"try-lock", "killed") == 0, "the lock is free after the process was killed");
}

// Exit codes of the database lock modes, as lockCode's.
DWORD databaseLockCode() {
  const platform::Status lock = platform::lockDatabaseFile("LOCK");
  if (lock.ok()) {
    return 0;
  }
  return lock.error() == platform::kDatabaseInUse ? 1 : 2;
}

void checkDatabaseLock() {
  check(databaseLockCode() == 0, "lockDatabaseFile makes the file and takes it");
  check(databaseLockCode() == 0, "lockDatabaseFile of a file this process holds");
  check(exists("LOCK"), "the lock file is there");
  checkError(platform::openForReading("LOCK"), 0, "the lock file shares with readers");
  check(runSelf(L"try-database-lock", fs::current_path()) == 1,
        "a second process finds the database lock busy");

  fs::create_directory("db");
  PROCESS_INFORMATION holder = startSelf(L"hold-database-lock", "db");
  check(waitUntilExists("db\\holding"), "a process holds the database lock");
  check(runSelf(L"try-database-lock", "db") == 1, "the database lock is busy while it is held");
  ::TerminateProcess(holder.hProcess, 9);
  waitFor(holder);
  check(exists("db\\LOCK"), "the lock file stays when its process is killed");
  check(runSelf(L"try-database-lock", "db") == 0, "the database lock is free after it");
}

void checkCleanupTable() {
  std::vector<platform::CleanupEntry> entries;
  for (std::size_t i = 0; i < platform::kCleanupEntries; ++i) {
    platform::Result<platform::CleanupEntry> entry =
        platform::CleanupEntry::add("name" + std::to_string(i));
    check(entry.ok(), "the cleanup list has room for entry " + std::to_string(i));
    if (entry.ok()) {
      entries.push_back(std::move(entry.value()));
    }
  }
  checkError(platform::CleanupEntry::add("one-too-many"), platform::kTooManyWorkingFiles,
             "a full cleanup list");
  entries.erase(entries.begin() + 3);
  checkError(platform::CleanupEntry::add("again"), 0, "an entry that went makes room");
  checkError(platform::CleanupEntry::add(std::string(5000, 'x')), ENAMETOOLONG,
             "a name too long is refused");
}

void checkErrorWords() {
  // The rest of the words are compared with glibc's by scripts/test-windows.
  check(platform::describeError(EEXIST) == "File exists", "describeError(EEXIST)");
  check(platform::describeError(12345) == "Unknown error 12345", "describeError of an unknown");
  check(platform::describeError(platform::kTooManyWorkingFiles) == "too many working files",
        "describeError of the tool's own");
}

void checkConsole() {
  // The checks write into a log, as the tests' runs of the tool write into a pipe: the tool
  // must not then wait at its end for a window that is not there.
  check(!platform::hasWindowOfItsOwn(), "output into a file is no window of its own");
  // A console of its own, as a double-click gives, can't be had here: wine without a display
  // gives a new console no output that GetConsoleMode accepts.
}

int runChecks() {
  fs::path folder =
      fs::current_path() / ("platform-check-" + std::to_string(::GetCurrentProcessId()));
  fs::create_directory(folder);
  fs::current_path(folder);
  const std::vector<std::pair<const char*, std::function<void()>>> groups = {
      {"create and open", checkCreateAndOpen},
      {"write and read", checkWriteAndRead},
      {"rename, link, remove", checkRenameLinkRemove},
      {"folder lock", checkLock},
      {"database lock", checkDatabaseLock},
      {"cleanup table", checkCleanupTable},
      {"error words", checkErrorWords},
      {"console", checkConsole}};
  for (const auto& [name, run] : groups) {
    int failedBefore = failed;
    run();
    std::printf("%s %s\n", failed == failedBefore ? "ok  " : "FAIL", name);
  }
  fs::current_path(folder.parent_path());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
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
  (void)platform::closeFile(out.value());
  std::printf("write: %s\n", platform::describeError(written.error()).c_str());
  return written.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::useBinaryStandardStreams();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode.empty()) {
    return runChecks();
  }
  if (mode == "try-lock") {
    return static_cast<int>(lockHere());
  }
  if (mode == "hold-lock") {
    DWORD lock = lockHere();
    writeFile("holding", {});
    ::Sleep(30000);
    return static_cast<int>(lock);
  }
  if (mode == "try-database-lock") {
    return static_cast<int>(databaseLockCode());
  }
  if (mode == "hold-database-lock") {
    DWORD lock = databaseLockCode();
    writeFile("holding", {});
    ::Sleep(30000);
    return static_cast<int>(lock);
  }
  if (mode == "wait-for-interrupt") {
    return waitForInterrupt();
  }
  if (mode == "write-bytes" && argc == 4) {
    return writeBytes(argv[2], std::strtoull(argv[3], nullptr, 10));
  }
  if (mode == "describe") {
    // "NAME words" for each error the mapping gives, for comparing with glibc's words.
    const std::pair<const char*, int> errors[] = {{"ENOENT", ENOENT},
                                                  {"EACCES", EACCES},
                                                  {"EEXIST", EEXIST},
                                                  {"ENOSPC", ENOSPC},
                                                  {"EFBIG", EFBIG},
                                                  {"EXDEV", EXDEV},
                                                  {"EOPNOTSUPP", EOPNOTSUPP},
                                                  {"EBADF", EBADF},
                                                  {"EINVAL", EINVAL},
                                                  {"ENAMETOOLONG", ENAMETOOLONG},
                                                  {"EROFS", EROFS},
                                                  {"ENOMEM", ENOMEM},
                                                  {"EIO", EIO},
                                                  {"EISDIR", EISDIR},
                                                  {"ENOTDIR", ENOTDIR}};
    for (const auto& [name, error] : errors) {
      std::printf("%s %s\n", name, platform::describeError(error).c_str());
    }
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
