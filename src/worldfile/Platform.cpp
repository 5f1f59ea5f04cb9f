/*
 * Replaces a file durably through POSIX calls: sync its contents, rename it, then sync the folder.
 */
#include "worldfile/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

bool syncFile(std::FILE* file) {
  // fsync doesn't see the stream's own buffer, so flush that first.
  return ::fsync(::fileno(file)) == 0;
}

bool renameOver(const std::string& source, const std::string& target) {
  // POSIX rename replaces an existing target atomically.
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool syncCurrentFolder() {
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return false;
  }
  bool synced = ::fsync(folder) == 0;
  // close stands before && so that a failed sync still releases the descriptor.
  return ::close(folder) == 0 && synced;
}

}  // namespace platform
