#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SamplePlayerRecord.h"
#include "SampleWorld.h"

// A world folder of today's layout, as the game leaves a new one: level.dat beside the world's
// database db/, which holds the player "~local_player" in its log. The database's files are
// written by this project's own database code (its log format, write batches and CRC32C), the
// way LevelDB writes them, with no database library: CURRENT naming MANIFEST-000001, whose one
// version edit gives the bytewise comparator, the log number 3, the next file number 4 and the
// last sequence 0; 000003.log holding one write batch (sequence 1) that puts the record; and the
// empty LOCK LevelDB leaves.

inline constexpr std::string_view kSampleLocalPlayer = "~local_player";

// The sample player: full health (20 half hearts), the world's game mode, and 36 inventory
// slots of which a few hold "zorv:" blocks and items (a stack of stone, a sword with an
// enchantment, torches, a block of granite).
PlayerRecordOptions samplePlayer();

// The files of a database holding key = value alone, by name, with their bytes.
std::map<std::string, std::vector<std::uint8_t>> databaseFilesHolding(
    std::string_view key, const std::vector<std::uint8_t>& value);

// Writes folder/level.dat (world, in today's layout whatever world.layout says) and folder/db/
// holding the record of player. The folder is made if missing; false when it already holds a
// level.dat or a db, or a file cannot be written.
bool writeSampleDatabaseWorld(const std::filesystem::path& folder, const SampleWorldOptions& world,
                              const PlayerRecordOptions& player);
