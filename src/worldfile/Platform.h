#pragma once

#include <cstdio>
#include <string>

// The few file-system calls the standard library has no portable form for. A port to another
// operating system changes Platform.cpp and nothing else.
namespace platform {

// Forces the written contents of an open file down to the storage device.
bool syncFile(std::FILE* file);

// Replaces target by source in one step: at every instant target is either the old file or
// the new one, never missing or half written.
bool renameOver(const std::string& source, const std::string& target);

// Makes a rename in the current folder survive a power cut.
bool syncCurrentFolder();

}  // namespace platform
