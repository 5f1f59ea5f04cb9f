#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

// How the cases of the platform contract produce, on each system, what the platform layer
// cannot make by itself: a second process, a drive without hard links, a file-size limit, a
// read that fails. One form per system, as the layer has: Form-posix.cpp, Form-win32.cpp,
// Form-web.cpp. Each gives what it can make, or why it can't.
namespace contract::form {

template <class T>
struct Made {
  std::optional<T> value;
  std::string whyNot;  // when there is no value

  static Made cannot(std::string why) { return {std::nullopt, std::move(why)}; }
};

// Undoes what was made when it goes.
class Undo {
 public:
  Undo() = default;
  explicit Undo(std::function<void()> undo) : undo_(std::move(undo)) {}
  Undo(Undo&& other) noexcept : undo_(std::exchange(other.undo_, nullptr)) {}
  Undo& operator=(Undo&&) = delete;
  ~Undo() {
    if (undo_) {
      undo_();
    }
  }

 private:
  std::function<void()> undo_;
};

// Whether a file in a folder of the form's own can have a hard link in the same folder.
bool hasHardLinks();

// Whether a program can open a file that no other may open, rename or remove while it is open.
bool filesCanBeHeldExclusively();

// A second process of this program, started with contract::kHelper and words, in folder.
struct Process {
  std::intptr_t id = 0;
};
Made<Process> startHelper(const std::vector<std::string>& words, const std::string& folder);
// Its exit code once it ends; -1 when it does not end within half a minute.
int waitFor(Process process);
// Ends it at once, as a kill ends a program, and waits for it.
void kill(Process process);
// Waits up to half a minute for name to be there.
bool waitUntilThere(const std::string& name);
void sleepMs(int ms);

// Holds name open, as exclusively as the system lets a program (filesCanBeHeldExclusively),
// until the Undo goes.
Made<Undo> holdOpen(const std::string& name);

// The path of a new file on a drive from which no hard link can be made in the current
// folder, removed when the Undo goes.
struct Elsewhere {
  std::string path;
  Undo removal;
};
Made<Elsewhere> fileWithoutHardLinksHere();

// Limits the size of every file this process writes to bytes, until the Undo goes; a write
// past it fails with fileTooLargeError() after it wrote what fits.
Made<Undo> limitFileSizes(std::uint64_t bytes);
int fileTooLargeError();

// A file open for reading whose first good bytes read and whose next read fails, with
// readFailureError(); closed when the Undo goes.
struct FailingFile {
  platform::FileHandle file;
  std::size_t good;
  Undo closing;
};
Made<FailingFile> fileFailingMidway();
int readFailureError();

// Makes name a symbolic link to target.
Made<bool> makeSymbolicLink(const std::string& target, const std::string& name);

}  // namespace contract::form
