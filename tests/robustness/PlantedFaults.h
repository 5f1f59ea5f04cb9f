#pragma once

#include <string>
#include <vector>

#include "ToolRun.h"

// Faults strace cannot plant, made by a library of the tests' own preloaded into the tool
// (faults/PlantedFaults.cpp): each is one setting of its environment. Linux only.
namespace planted {

// The kernel has no copy_file_range (ENOSYS), as on older kernels and in some sandboxes.
inline const std::string kNoKernelCopy = "ZORV_FAULT_KERNEL_COPY=missing";
// The kernel copies half of the first step and then fails it with EINVAL, and every later one.
inline const std::string kHalfAKernelCopy = "ZORV_FAULT_KERNEL_COPY=half";
// The same from the second step on, with EXDEV: the kernel stops part way through a large file.
inline const std::string kHalfALaterKernelCopy = "ZORV_FAULT_KERNEL_COPY=half-later";
// Every other write to a file writes only half its bytes, or only one; the next takes the rest.
inline const std::string kHalfWrites = "ZORV_FAULT_SHORT_WRITE=half";
inline const std::string kOneByteWrites = "ZORV_FAULT_SHORT_WRITE=one-byte";
// Files can't have hard links (link fails with EPERM), as on FAT and exFAT.
inline const std::string kNoHardLinks = "ZORV_FAULT_LINKS=none";

// options with the library preloaded and these faults planted.
RunOptions withFaults(RunOptions options, const std::vector<std::string>& faults);

}  // namespace planted
