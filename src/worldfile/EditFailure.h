#pragma once

#include <initializer_list>
#include <string>

#include "worldfile/FileStatus.h"

class Console;

// Reports a failed edit, removes the edit's working files and leaves level.dat as it was.
void reportFailedEdit(Console& console, const FileStatus& status,
                      std::initializer_list<std::string> workingFiles);
