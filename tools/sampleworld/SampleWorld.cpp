#include "SampleWorld.h"

#include "TagBuilder.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view kFillerName = "Filler";
constexpr std::uint64_t kMaxLengthField = std::numeric_limits<std::int32_t>::max();

// The header's storage version of each layout.
constexpr std::uint32_t kOlderStorageVersion = 3;
constexpr std::uint32_t kTodayStorageVersion = 8;

// Everything except the filler payload and the root's closing End, which the emitter appends.
struct Layout {
  std::vector<std::uint8_t> head;
  std::uint64_t fillerBytes = 0;
  std::uint64_t size = 0;
};

void writePlayer(TagBuilder& w, const SampleWorldOptions& o) {
  w.compoundTag("Player");
  w.shortTag("Air", 300);
  w.shortTag("AttackTime", 0);
  w.shortTag("DeathTime", 0);
  w.shortTag("Health", o.health);
  w.shortTag("HurtTime", 0);

  w.compoundListTag("Inventory", o.inventory.size());
  for (const auto& e : o.inventory) {
    w.byteTag("Count", e.count);
    w.shortTag("Damage", e.damage);
    w.byteTag("Slot", e.slot);
    w.shortTag("id", e.id);
    w.end();
  }

  w.floatListTag("Motion", {0.0f, 0.0f, 0.0f});
  w.byteTag("OnGround", 1);
  // Eye height 1.625 instead of the game's 1.62: exactly representable, so for ordinary spawn
  // points the low float bytes stay 0 and can't spell a tag name by accident.
  w.floatListTag("Pos", {static_cast<float>(o.spawnX) + 0.5f, static_cast<float>(o.spawnY) + 1.625f,
                         static_cast<float>(o.spawnZ) + 0.5f});
  w.floatListTag("Rotation", {180.0f, 0.0f});
  w.end();
}

// The older layout: the player, with its health and inventory, inside level.dat.
void writeOlderWorld(TagBuilder& w, const SampleWorldOptions& o) {
  w.intTag("GameType", o.gameType);
  w.longTag("LastPlayed", 1700000000);
  w.stringTag("LevelName", o.levelName);
  w.intTag("Platform", 2);
  w.longTag("RandomSeed", 3141592653);
  writePlayer(w, o);
  w.longTag("SizeOnDisk", 0);
  w.intTag("SpawnX", o.spawnX);
  w.intTag("SpawnY", o.spawnY);
  w.intTag("SpawnZ", o.spawnZ);
  w.intTag("StorageVersion", kOlderStorageVersion);
  w.longTag("Time", 6000);
}

// Today's layout: the player is kept elsewhere, and ForceGameType comes before GameType.
void writeTodayWorld(TagBuilder& w, const SampleWorldOptions& o) {
  w.intTag("ForceGameType", o.forceGameType);
  w.intTag("GameType", o.gameType);
  w.intTag("Generator", 1);
  w.longTag("LastPlayed", 1700000000);
  w.stringTag("LevelName", o.levelName);
  w.intTag("NetworkVersion", 113);
  w.intTag("Platform", 2);
  w.longTag("RandomSeed", 3141592653);
  w.intTag("SpawnX", o.spawnX);
  w.intTag("SpawnY", o.spawnY);
  w.intTag("SpawnZ", o.spawnZ);
  w.intTag("StorageVersion", kTodayStorageVersion);
  w.longTag("Time", 6000);
}

std::optional<Layout> layOut(const SampleWorldOptions& o) {
  if (o.levelName.size() > std::numeric_limits<std::uint16_t>::max() ||
      o.inventory.size() > kMaxLengthField || o.fillerBytes > kMaxLengthField) {
    return std::nullopt;
  }

  const bool today = o.layout == WorldLayout::today;
  TagBuilder w;
  w.littleEndian(today ? kTodayStorageVersion : kOlderStorageVersion, 4);
  w.littleEndian(0, 4);  // length, patched below once the size is known
  w.compoundTag("");
  if (today) {
    writeTodayWorld(w, o);
  } else {
    writeOlderWorld(w, o);
  }
  if (o.fillerBytes > 0) {
    w.head(TagBuilder::kByteArray, kFillerName);
    w.littleEndian(o.fillerBytes, 4);
  }

  Layout layout;
  layout.head = std::move(w.bytes());
  layout.fillerBytes = o.fillerBytes;
  layout.size = layout.head.size() + o.fillerBytes + 1;
  const std::uint64_t lengthField = layout.size - 8;
  if (lengthField > kMaxLengthField) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    layout.head[4 + i] = static_cast<std::uint8_t>(lengthField >> (8 * i));
  }
  return layout;
}

// xorshift64 with a fixed seed; each step yields 8 little-endian bytes.
class FillerSource {
 public:
  void fill(std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      for (std::size_t b = 0; b < 8 && i + b < n; ++b) {
        out[i + b] = static_cast<std::uint8_t>(state_ >> (8 * b));
      }
    }
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// sink(const std::uint8_t*, std::size_t) -> bool; stops at the first failed write.
template <typename Sink>
bool emit(const Layout& layout, Sink&& sink) {
  if (!sink(layout.head.data(), layout.head.size())) {
    return false;
  }
  // A multiple of 8, so only the last chunk cuts a generator step short.
  static constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::uint8_t> buffer(layout.fillerBytes > 0 ? kChunk : 0);
  FillerSource filler;
  for (std::uint64_t left = layout.fillerBytes; left > 0;) {
    const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
    filler.fill(buffer.data(), n);
    if (!sink(buffer.data(), n)) {
      return false;
    }
    left -= n;
  }
  const std::uint8_t rootEnd = TagBuilder::kEnd;
  return sink(&rootEnd, 1);
}

}  // namespace

std::vector<InventoryEntry> defaultInventory() {
  // Hotbar first (slots 0..8), then the backpack. Tools carry wear in Damage, wool its colour.
  return {
      {0, 267, 1, 12}, {1, 257, 1, 3}, {2, 256, 1},     {3, 4, 64},       {4, 50, 32},
      {5, 260, 5},     {6, 17, 20},    {7, 0, 0},       {8, 297, 3},      {9, 1, 64},
      {10, 3, 64},     {11, 2, 17},    {12, 5, 48},     {13, 12, 30},     {14, 13, 9},
      {15, 0, 0},      {16, 20, 16},   {17, 35, 8, 14}, {18, 35, 8, 11},  {19, 45, 24},
      {20, 54, 2},     {21, 58, 1},    {22, 61, 1},     {23, 0, 0},       {24, 65, 12},
      {25, 24, 40},    {26, 98, 64},   {27, 263, 27},   {28, 264, 4},     {29, 265, 11},
      {30, 266, 2},    {31, 0, 0},     {32, 280, 33},   {33, 261, 1, 40}, {34, 262, 60},
      {35, 258, 1, 7}, {36, 259, 1},   {37, 320, 6},    {38, 0, 0},       {39, 6, 5},
      {40, 81, 3},     {41, 295, 14},  {42, 0, 0},      {43, 46, 4},      {44, 53, 10},
  };
}

std::optional<std::uint64_t> sampleWorldSize(const SampleWorldOptions& options) {
  const auto layout = layOut(options);
  if (!layout) {
    return std::nullopt;
  }
  return layout->size;
}

std::vector<std::uint8_t> makeSampleWorld(const SampleWorldOptions& options) {
  const auto layout = layOut(options);
  if (!layout) {
    throw std::length_error("sample world options can't be stored in a world file");
  }
  std::vector<std::uint8_t> out;
  out.reserve(layout->size);
  emit(*layout, [&out](const std::uint8_t* data, std::size_t n) {
    out.insert(out.end(), data, data + n);
    return true;
  });
  return out;
}

bool writeSampleWorld(const std::string& path, const SampleWorldOptions& options) {
  const auto layout = layOut(options);
  if (!layout) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = emit(*layout, [file](const std::uint8_t* data, std::size_t n) {
    return std::fwrite(data, 1, n, file) == n;
  });
  // Buffered write errors (e.g. a full disk) may only show up when closing.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
