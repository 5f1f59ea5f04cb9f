// zorv-bench-database-world --tables-kib N --log-kib N FOLDER
//
// Writes the bench's world of today's layout into FOLDER (made if missing, which must hold no
// level.dat and no db yet): level.dat and the world's database db/, made by Debian's LevelDB as
// the game's own library makes one, with LevelDB's own write buffer of 4 MiB, the game's, and
// blocks left uncompressed (the tool's reader of compressed blocks is the same code):
//  - N KiB of terrain in tables: sub-chunk keys (chunk x and z as little-endian 32-bit numbers,
//    the tag byte 47, the sub-chunk's height) of a square of chunks around the origin, so that
//    the keys' first bytes run over every value and the player's key lies amid them, 4 KiB
//    values each; with an older record of the player ("~local_player", 8 hearts) among them;
//  - a live log of about N KiB (--log-kib): terrain written again since the last table was
//    made, as a world just played leaves it, and in its middle the player's newer record
//    (10 hearts), which the tool must find there.
// The bench runs the real tool on copies of it; stock LevelDB never opens a player's world.

#include <leveldb/db.h>
#include <leveldb/options.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SampleDatabaseWorld.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kValueSize = 4096;
constexpr int kSubChunksPerChunk = 8;
constexpr std::size_t kWriteBufferSize = 4 * 1024 * 1024;
constexpr std::size_t kLargestLog = kWriteBufferSize - 128 * 1024;
constexpr std::uint8_t kSubChunkTag = 47;
// Longer than every key, each of whose bytes it passes: a range that holds no key.
const std::string kBeyondEveryKey(16, '\xff');

void check(const leveldb::Status& status, const std::string& what) {
  if (!status.ok()) {
    throw std::runtime_error(what + ": " + status.ToString());
  }
}

void putLe32(std::string& key, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    key.push_back(static_cast<char>((bits >> shift) & 0xffu));
  }
}

std::string subChunkKey(std::int32_t x, std::int32_t z, int y) {
  std::string key;
  putLe32(key, x);
  putLe32(key, z);
  key.push_back(static_cast<char>(kSubChunkTag));
  key.push_back(static_cast<char>(y));
  return key;
}

// The sub-chunks of a square of chunks around the origin, as many as make bytes of values,
// in key order.
std::vector<std::string> terrainKeys(std::uint64_t bytes) {
  const std::uint64_t count = std::max<std::uint64_t>(1, bytes / kValueSize);
  const std::uint64_t chunks = (count + kSubChunksPerChunk - 1) / kSubChunksPerChunk;
  const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(chunks))));
  std::vector<std::string> keys;
  for (std::int32_t x = -side / 2; x < side - side / 2 && keys.size() < count; ++x) {
    for (std::int32_t z = -side / 2; z < side - side / 2 && keys.size() < count; ++z) {
      for (int y = 0; y < kSubChunksPerChunk && keys.size() < count; ++y) {
        keys.push_back(subChunkKey(x, z, y));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A value of its own for each key and round: what the bytes are does not matter to the tool,
// which reads no terrain, only that every block holds its own.
std::string terrainValue(std::size_t n, unsigned round) {
  std::string value(kValueSize, '\0');
  std::uint64_t state = (n + 1) * 0x9e3779b97f4a7c15u + round;
  for (char& byte : value) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state & 0xffu);
  }
  return value;
}

std::string recordWithHealth(float halfHearts) {
  PlayerRecordOptions player = samplePlayer();
  player.health = halfHearts;
  const Bytes record = playerRecordOf(player);
  return {record.begin(), record.end()};
}

std::optional<std::uint64_t> kibibytes(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      value > (std::uint64_t{1} << 30)) {
    return std::nullopt;
  }
  return value * 1024;
}

void makeDatabase(const fs::path& folder, std::uint64_t tableBytes, std::uint64_t logBytes) {
  leveldb::Options options;
  options.create_if_missing = true;
  options.error_if_exists = true;
  options.compression = leveldb::kNoCompression;
  options.write_buffer_size = kWriteBufferSize;
  leveldb::DB* opened = nullptr;
  check(leveldb::DB::Open(options, folder.string(), &opened), "making " + folder.string());
  const std::unique_ptr<leveldb::DB> db(opened);
  const leveldb::WriteOptions write;
  const std::string player(kSampleLocalPlayer);

  // Written in key order, each table holds keys no other has, and LevelDB moves it down the
  // levels without rewriting it.
  const std::vector<std::string> keys = terrainKeys(tableBytes);
  bool playerWritten = false;
  for (std::size_t n = 0; n < keys.size(); ++n) {
    if (!playerWritten && keys[n] > player) {
      check(db->Put(write, player, recordWithHealth(16.0f)), "put the older player");
      playerWritten = true;
    }
    check(db->Put(write, keys[n], terrainValue(n, 0)), "put terrain");
  }
  if (!playerWritten) {
    check(db->Put(write, player, recordWithHealth(16.0f)), "put the older player");
  }
  // A compaction of a range that holds no key: LevelDB writes what the log holds into a table
  // first, and starts the log afresh.
  const leveldb::Slice beyond(kBeyondEveryKey);
  db->CompactRange(&beyond, &beyond);

  // Terrain saved again since, spread over the world, and the newer player halfway.
  const std::uint64_t again = std::max<std::uint64_t>(1, logBytes / kValueSize);
  for (std::uint64_t i = 0; i < again; ++i) {
    if (i == again / 2) {
      check(db->Put(write, player, recordWithHealth(20.0f)), "put the newer player");
    }
    const std::size_t n = static_cast<std::size_t>((i * 2654435761u) % keys.size());
    check(db->Put(write, keys[n], terrainValue(n, 1)), "put terrain again");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::uint64_t> tableBytes;
  std::optional<std::uint64_t> logBytes;
  std::optional<fs::path> folder;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--tables-kib" || arg == "--log-kib") && i + 1 < argc) {
      (arg == "--tables-kib" ? tableBytes : logBytes) = kibibytes(argv[++i]);
    } else if (!arg.starts_with("-") && !folder) {
      folder = fs::path(arg);
    } else {
      folder.reset();
      break;
    }
  }
  // A log that grows to the write buffer's size is written into a table and started afresh.
  if (!tableBytes || !logBytes || !folder || *logBytes > kLargestLog) {
    std::fprintf(stderr,
                 "usage: zorv-bench-database-world --tables-kib N --log-kib N FOLDER (a log "
                 "of at most %zu KiB)\n",
                 kLargestLog / 1024);
    return 2;
  }
  try {
    if (fs::exists(*folder / "level.dat") || fs::exists(*folder / "db")) {
      throw std::runtime_error(folder->string() + " holds a world already");
    }
    fs::create_directories(*folder);
    if (!writeSampleWorld((*folder / "level.dat").string(),
                          {.levelName = "Bench World", .layout = WorldLayout::today})) {
      throw std::runtime_error("cannot write " + (*folder / "level.dat").string());
    }
    makeDatabase(*folder / "db", *tableBytes, *logBytes);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zorv-bench-database-world: %s\n", failure.what());
    return 1;
  }
  return 0;
}
