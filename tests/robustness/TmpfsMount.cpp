/*
 * Mounts a tmpfs on construction and unmounts it on destruction; a failed mount is reported
 * through mounted() and error().
 */
#include "TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

TmpfsMount::TmpfsMount(const std::filesystem::path& at, std::uint64_t bytes) : at_(at) {
  // Rounded up to whole KiB: 1025 bytes give size=2k.
  const std::string options = "size=" + std::to_string((bytes + 1023) / 1024) + "k";
  if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    error_ = std::strerror(errno);
  }
}

TmpfsMount::~TmpfsMount() {
  // A mount still in use refuses this, so it is detached instead.
  if (mounted_ && ::umount2(at_.c_str(), 0) != 0) {
    ::umount2(at_.c_str(), MNT_DETACH);
  }
}

bool TmpfsMount::makeReadOnly() {
  return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
}
