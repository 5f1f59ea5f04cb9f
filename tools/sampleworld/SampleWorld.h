#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// slot, count and damage are written as they are, cut to the tag's width (Byte or Short), so a
// test can ask for out-of-range values to get a deliberately odd file.
struct InventoryEntry {
  int slot;
  int id;
  int count;
  int damage = 0;
};

// 45 entries, slot bytes 0..44 ascending: blocks, items and a few empty slots (id 0, count 0).
std::vector<InventoryEntry> defaultInventory();

// Which version of the game wrote the world: the older one keeps the player, with its health
// and inventory, in level.dat; today's keeps the player elsewhere and writes a ForceGameType field
// before GameType.
enum class WorldLayout { older, today };

struct SampleWorldOptions {
  std::string levelName = "My World";
  int gameType = 0;  // 0 survival, 1 creative
  int health = 20;   // half hearts; the older layout only, as the inventory
  // SpawnZ's low byte is deliberately not 0, so a reader that looks at the wrong byte shows it.
  int spawnX = 128, spawnY = 64, spawnZ = 130;
  std::vector<InventoryEntry> inventory = defaultInventory();
  std::uint64_t fillerBytes = 0;  // 0: no Filler tag
  WorldLayout layout = WorldLayout::older;
  int forceGameType = 0;  // today's layout only: 1 makes every player take the game mode
};

// Size of the whole file, header included; nullopt when the options can't be stored (level name
// over 65535 bytes, or the file would outgrow the header's signed 32-bit length).
std::optional<std::uint64_t> sampleWorldSize(const SampleWorldOptions& options);

// The whole file in memory, for small fixtures. Throws std::length_error when sampleWorldSize
// gives nullopt.
std::vector<std::uint8_t> makeSampleWorld(const SampleWorldOptions& options);

// Streams the same bytes as makeSampleWorld to disk with a small buffer, so huge worlds are
// cheap. Returns false on any open/write/close failure or when the options can't be stored. A
// partly written file is left in place: path may be a device such as /dev/full.
bool writeSampleWorld(const std::string& path, const SampleWorldOptions& options);
