#pragma once

#include <optional>
#include <string>

#include "worldfile/FileOutcome.h"

// Keeps the level.dat.copy an earlier run left, when it is the only record of a world that
// level.dat no longer is: a plain file, not empty, with other bytes than level.dat. It is renamed
// to level.dat.copy.N, N one above the highest number in the folder (1 when none), never over
// another file, and the rename is on the disk before the start copy takes its name. A copy equal
// to level.dat, or empty, is left for the start copy to replace; so is anything else at the name
// (a link, a folder), which the start copy deals with as it always has. Nothing is renamed when
// level.dat is not a plain file that can be read: the start copy then tells why. Gives N, in
// decimal, when it renamed one; a copy it can't read, or a folder it can't list, is a failure,
// so that nothing is ever made over an earlier world it could not make sure of.
FileResult<std::optional<std::string>> keepEarlierStartCopy();
