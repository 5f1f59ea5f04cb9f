#pragma once

#include <string>
#include <string_view>

#include "worldfile/EditFiles.h"
#include "worldfile/EditResult.h"

// Rewrites level.dat into workingFile with value after every occurrence of tag, and puts the
// result in place of level.dat: replaced, unchanged when the world has no such tag (the edit's
// files are then removed), or the failure that left level.dat as it was.
EditResult writeSetting(EditFiles& edit, const std::string& workingFile, std::string_view tag,
                        int value);
