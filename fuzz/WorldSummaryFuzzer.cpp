// Fuzzes the world summary: the input is the whole level.dat. The summary must agree with a
// byte-at-a-time model of the four searches, and every field it shows must come from its tag.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "summary/WorldSummary.h"
#include "worldfile/EditFiles.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagNames.h"

using namespace fuzzsupport;

namespace {

std::optional<std::uint8_t> valueByte(ModelReader& world) {
  const int byte = world.read();
  return byte == kEnd ? std::nullopt : std::optional<std::uint8_t>(byte);
}

// The game mode, then the level name, the health and the spawn point, each search starting
// where the previous one stopped.
WorldSummary modelSummary(const Bytes& bytes) {
  WorldSummary s;
  ModelReader world(bytes);
  if (world.skipPast(tags::kGameType)) {
    s.gameMode = valueByte(world);
  }
  if (world.skipPast(tags::kLevelName)) {
    world.read();  // the two length bytes
    world.read();
    // A full name field ends the name without reading a byte more.
    while (s.levelName.size() < WorldSummary::kLevelNameField - 1) {
      const int byte = world.read();
      if (byte == kEnd || byte == 3) {
        break;
      }
      s.levelName.push_back(static_cast<char>(byte));
    }
  }
  if (world.skipPast(tags::kHealth)) {
    s.healthHalfHearts = valueByte(world);
  }
  while (world.skipPast(tags::kSpawn)) {
    const int axis = world.read();
    if (axis == kEnd) {
      break;
    }
    if (axis != 'X' && axis != 'Y' && axis != 'Z') {
      continue;
    }
    const auto value = valueByte(world);
    if (!value) {
      break;
    }
    (axis == 'X' ? s.spawnX : axis == 'Y' ? s.spawnY : s.spawnZ) = value;
    if (axis == 'Z' && *value != 0) {
      break;
    }
  }
  return s;
}

std::string show(const WorldSummary& s) {
  const auto field = [](const std::optional<std::uint8_t>& v) {
    return v ? std::to_string(*v) : std::string("-");
  };
  return "mode " + field(s.gameMode) + " name[" + std::to_string(s.levelName.size()) + "] " +
         printable(Bytes(s.levelName.begin(), s.levelName.end())) + " health " +
         field(s.healthHalfHearts) + " spawn " + field(s.spawnX) + " " + field(s.spawnY) + " " +
         field(s.spawnZ);
}

bool same(const WorldSummary& a, const WorldSummary& b) {
  return a.gameMode == b.gameMode && a.levelName == b.levelName &&
         a.healthHalfHearts == b.healthHalfHearts && a.spawnX == b.spawnX && a.spawnY == b.spawnY &&
         a.spawnZ == b.spawnZ;
}

// True when text occurs with at least one more byte after it.
bool followedByAByte(const Bytes& bytes, std::string_view text) {
  return !bytes.empty() && contains(Bytes(bytes.begin(), bytes.end() - 1), text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder({files::kWorld.c_str()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes world(data, data + size);
  writeFile(files::kWorld.c_str(), world);
  OrFailure<WorldSummary> scanned = scanSummary();
  check(scanned.ok(), "a world file on the disk that could not be read");
  const WorldSummary& real = scanned.value();

  check(real.levelName.size() <= WorldSummary::kLevelNameField - 1, "level name too long");
  check(!real.gameMode || followedByAByte(world, tags::kGameType), "game mode without its tag");
  check(real.levelName.empty() || contains(world, tags::kLevelName), "name without its tag");
  check(real.levelName.find('\x03') == std::string::npos, "name runs past its end byte");
  check(!real.healthHalfHearts || followedByAByte(world, tags::kHealth), "health without its tag");
  check(!real.spawnX || followedByAByte(world, "SpawnX"), "spawn X without its tag");
  check(!real.spawnY || followedByAByte(world, "SpawnY"), "spawn Y without its tag");
  check(!real.spawnZ || followedByAByte(world, "SpawnZ"), "spawn Z without its tag");

  const WorldSummary expected = modelSummary(world);
  if (!same(real, expected)) {
    fail("summary differs from the model\n  world    " + printable(world) + "\n  summary  " +
         show(real) + "\n  expected " + show(expected));
  }
  return 0;
}
