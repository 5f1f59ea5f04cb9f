#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// A tmpfs of a given size mounted over a folder for as long as it lives: a small disk that
// fills up, or, made read-only, a folder nothing can be written in. Mounting takes root or
// CAP_SYS_ADMIN; a test that can't mount says why and skips.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& at, std::uint64_t bytes);
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount();

  bool mounted() const { return mounted_; }
  // Why it could not be mounted.
  const std::string& error() const { return error_; }
  // Mounts it again read-only: nothing in it can be written, made or removed any more.
  bool makeReadOnly();

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};
