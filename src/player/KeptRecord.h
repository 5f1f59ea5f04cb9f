#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/FileSystem.h"
#include "worldfile/FileOutcome.h"

namespace files {
// The player's record as the tool found it in the world's database, kept beside level.dat.
inline const std::string kKeptPlayer = "player.copy";
}  // namespace files

// Keeps record, a player as found in the world's database, in player.copy before the database
// is changed, so that no earlier player is ever lost, even once the game has merged the change
// into its tables. A player.copy that holds these very bytes stays as it is; one that holds
// others is first renamed to player.copy.N, as earlier start copies are. The new file has the
// permission bits and owner of facts, and it and the folder are on the disk before this returns.
FileOutcome keepRecordAsFound(std::span<const std::uint8_t> record,
                              const platform::FileFacts& facts);
