#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "worldfile/FileOutcome.h"

class Console;

// What the start screen tells about the world. A field whose tag was not found, or whose value
// byte the file does not hold, stays empty and is shown as not found.
struct WorldSummary {
  static constexpr std::size_t kLevelNameField = 100;  // bytes, the terminating zero included

  std::optional<std::uint8_t> gameMode;  // 1 is creative, every other value survival
  std::string levelName;                 // at most kLevelNameField - 1 bytes
  std::optional<std::uint8_t> healthHalfHearts;
  std::optional<std::uint8_t> spawnX;
  std::optional<std::uint8_t> spawnY;
  std::optional<std::uint8_t> spawnZ;
};

// Reads level.dat once, looking for the game mode, the level name, the health and the spawn
// point in that order: each search starts where the one before it stopped. A file that can't
// be opened or read to its end gives why.
OrFailure<WorldSummary> scanSummary();

// warning, when not empty, is a line of its own right after the summary's first.
void printSummary(Console& console, const WorldSummary& summary, std::uint64_t worldSize,
                  std::string_view warning = {});
