#pragma once

#include <string>

#include "worldfile/EditFiles.h"
#include "worldfile/EditResult.h"
#include "worldfile/TagNames.h"

// Rewrites level.dat into workingFile with value as the value of every whole tag of field, and
// puts the result in place of level.dat: replaced, unchanged when the world has no such tag (the
// edit's files are then removed, and a removal that failed is carried), or the failure that left
// level.dat as it was.
EditResult writeSetting(EditFiles& edit, const std::string& workingFile, const TagField& field,
                        int value);
