#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "worldfile/FileOutcome.h"

class ByteStream;
class Console;

// The player of a world that keeps its players in its database, from the player's record.
struct PlayerSummary {
  std::optional<float> halfHearts;       // the health attribute's current value
  std::optional<std::int32_t> gameMode;  // 0 survival, 1 creative, 5 the world's
};

// What the start screen tells about the world. A field whose whole tag was not found, or whose
// value the file cuts short, stays empty and is shown as not found.
struct WorldSummary {
  static constexpr std::size_t kLevelNameField = 100;  // bytes, the terminating zero included

  std::optional<std::int64_t> gameMode;  // 1 is creative, every other value survival
  std::string levelName;                 // at most kLevelNameField - 1 bytes
  std::optional<std::int64_t> healthHalfHearts;
  std::optional<std::int64_t> spawnX;
  std::optional<std::int64_t> spawnY;
  std::optional<std::int64_t> spawnZ;
  // Set for a world that keeps its players in its database: the health shown is the player's
  // there (none when the database holds no player), not level.dat's.
  std::optional<PlayerSummary> player;
};

// Reads world once from where it stands, looking for all the fields at the same time: the game
// mode, the level name and the health are each the first whole tag of their name; the spawn
// point's axes are each the last value read until a SpawnZ that is not 0. A read that fails
// ends the scan, and its failure is what the scan gives.
FileResult<WorldSummary> scanSummary(ByteStream& world);

// The summary of level.dat. A file that can't be opened, or read as far as the summary needs,
// gives why.
FileResult<WorldSummary> scanSummary();

// warning, when not empty, is a line of its own right after the summary's first.
void printSummary(Console& console, const WorldSummary& summary, std::uint64_t worldSize,
                  std::string_view warning = {});
