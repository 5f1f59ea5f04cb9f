/*
 * Builds a small world folder on disk from options: a level.dat and a LevelDB database that holds
 * one player record. The database's files are first made in memory as a map from name to bytes,
 * and only then written one by one into db. CURRENT names the manifest, the manifest gives the
 * number of the log, and the log holds the record, so the names and numbers in these three must
 * agree.
 */
#include "SampleDatabaseWorld.h"

#include <fstream>
#include <system_error>

#include "database/Encoding.h"
#include "database/FileNames.h"
#include "database/LogFormat.h"
#include "database/Manifest.h"
#include "database/WriteBatch.h"

namespace {

namespace fs = std::filesystem;
using database::Bytes;

// The tags of a version edit's fields, as LevelDB numbers them.
enum EditTag : std::uint32_t {
  kComparatorTag = 1,
  kLogNumberTag = 2,
  kNextFileNumberTag = 3,
  kLastSequenceTag = 4,
};

constexpr std::uint64_t kManifestNumber = 1;
constexpr std::uint64_t kLogNumber = 3;
// Must be above the other two, so that a file LevelDB makes later doesn't take the number of one
// of these.
constexpr std::uint64_t kNextFileNumber = 4;

// The version edit of a database with no tables yet, whose writes are all in the log numbered
// kLogNumber: what LevelDB's MANIFEST says after a database is made and opened once.
Bytes firstVersionEdit() {
  Bytes edit;
  database::putVarint32(edit, kComparatorTag);
  database::putLengthPrefixed(edit, database::asBytes(database::kBytewiseComparator));
  database::putVarint32(edit, kLogNumberTag);
  database::putVarint64(edit, kLogNumber);
  database::putVarint32(edit, kNextFileNumberTag);
  database::putVarint64(edit, kNextFileNumber);
  database::putVarint32(edit, kLastSequenceTag);
  // The log's batch has sequence 1, the one after this 0. With the tags before them, the three
  // numbers end the edit as the bytes 2 3, 3 4 and 4 0.
  database::putVarint64(edit, 0);
  return edit;
}

Bytes textBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so it has to come before the check; a failed open
  // shows there too.
  out.close();
  return !out.fail();
}

}  // namespace

PlayerRecordOptions samplePlayer() {
  PlayerRecordOptions player;
  player.inventory = emptyInventory(36);
  player.inventory[0] = {.slot = 0, .count = 64, .name = "stone", .block = true};
  player.inventory[1] = {.slot = 1, .count = 1, .name = "diamond_sword", .tag = true};
  player.inventory[2] = {.slot = 2, .count = 32, .name = "torch", .block = true};
  player.inventory[5] = {.slot = 5, .count = 12, .name = "bread"};
  player.inventory[8] = {.slot = 8, .count = 20, .name = "granite", .block = true};
  return player;
}

std::map<std::string, std::vector<std::uint8_t>> databaseFilesHolding(
    std::string_view key, const std::vector<std::uint8_t>& value) {
  const std::string manifest = "MANIFEST-" + database::numberedName(kManifestNumber, "");
  // LevelDB refuses a CURRENT that doesn't end with a line break.
  return {
      {"CURRENT", textBytes(manifest + "\n")},
      {manifest, database::logFileHolding(firstVersionEdit())},
      {database::numberedName(kLogNumber, ".log"),
       database::logFileHolding(database::batchPutting(1, key, value))},
      {"LOCK", {}},
  };
}

bool writeSampleDatabaseWorld(const fs::path& folder, const SampleWorldOptions& world,
                              const PlayerRecordOptions& player) {
  std::error_code error;
  if (fs::exists(folder / "level.dat", error) || fs::exists(folder / "db", error) || error) {
    return false;
  }
  fs::create_directories(folder / "db", error);
  if (error) {
    return false;
  }
  SampleWorldOptions todays = world;
  todays.layout = WorldLayout::today;
  // From here on a failure leaves db and whatever was written, so another call for the same folder
  // returns false.
  if (!writeSampleWorld((folder / "level.dat").string(), todays)) {
    return false;
  }
  for (const auto& [name, bytes] :
       databaseFilesHolding(kSampleLocalPlayer, playerRecordOf(player))) {
    if (!writeFile(folder / "db" / name, bytes)) {
      return false;
    }
  }
  return true;
}
