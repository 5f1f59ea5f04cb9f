// The web page's form of the contract's Form.h, for the module run by node on the in-memory file
// system the page's module has: no other process, no hard links, no limits and no failures of
// a disk to make.

#include <unistd.h>

#include <cerrno>

#include "Form.h"
#include "platform/FileSystem.h"

namespace contract::form {

namespace {

const char* const kOneModule =
    "the page runs one module at a time, each on a file system of its own: there is no other "
    "process";

}  // namespace

bool hasHardLinks() {
  return false;
}

bool filesCanBeHeldExclusively() {
  return false;
}

Made<Process> startHelper(const std::vector<std::string>& words, const std::string& folder) {
  (void)words;
  (void)folder;
  return Made<Process>::cannot(kOneModule);
}

int waitFor(Process process) {
  (void)process;
  return -1;
}

void kill(Process process) {
  (void)process;
}

bool waitUntilThere(const std::string& name) {
  return platform::kindOfName(name).ok();
}

void sleepMs(int ms) {
  (void)ms;
}

Made<Undo> holdOpen(const std::string& name) {
  (void)name;
  return Made<Undo>::cannot(kOneModule);
}

Made<Elsewhere> fileWithoutHardLinksHere() {
  // The in-memory file system has no hard links anywhere, so any of its files will do.
  const std::string name = "without-hard-links";
  platform::Result<platform::FileHandle> created = platform::createNew(name);
  if (!created.ok() || !platform::closeFile(created.value()).ok()) {
    return Made<Elsewhere>::cannot("could not make " + name);
  }
  return {
      Elsewhere{name, Undo([name] {
                  (void)platform::removeFile(name);  // a scratch file: one left over harms no case
                })},
      {}};
}

Made<Undo> limitFileSizes(std::uint64_t bytes) {
  (void)bytes;
  return Made<Undo>::cannot(
      "the in-memory file system has no size limit: every write takes all its bytes");
}

int fileTooLargeError() {
  return EFBIG;
}

Made<FailingFile> fileFailingMidway() {
  return Made<FailingFile>::cannot("the in-memory file system has no disk whose read could fail");
}

int readFailureError() {
  return EIO;
}

Made<bool> makeSymbolicLink(const std::string& target, const std::string& name) {
  if (::symlink(target.c_str(), name.c_str()) != 0) {
    return Made<bool>::cannot("symlink failed");
  }
  return {true, {}};
}

}  // namespace contract::form
