#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

// What the Windows forms of the platform layer share: Windows' error codes as errno values, and
// names as the wide strings the W calls take.
namespace platform::win32 {

int errnoOf(DWORD code);
int lastError();

// Names are UTF-8 (plain ASCII in practice); the W calls take UTF-16.
std::wstring wide(const std::string& name);

}  // namespace platform::win32
