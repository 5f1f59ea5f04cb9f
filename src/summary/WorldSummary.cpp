#include "summary/WorldSummary.h"

#include "console/Console.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagSearch.h"

namespace {

// Each search starts with a fresh matcher.
bool skipPast(ByteStream& world, std::string_view tag) {
  TagMatcher matcher(tag);
  return readPastTag(world, matcher);
}

std::optional<std::uint8_t> readValueByte(ByteStream& world) {
  int byte = world.readByte();
  if (byte == ByteStream::kEndOfFile) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(byte);
}

// The name's two length bytes are skipped; the name runs up to the type byte (3) of the tag
// that follows it. It is cut at the end of the field or of the file.
std::string readLevelName(ByteStream& world) {
  constexpr int kNameEnd = 3;
  std::string name;
  world.readByte();
  world.readByte();
  while (name.size() < WorldSummary::kLevelNameField - 1) {
    int byte = world.readByte();
    if (byte == ByteStream::kEndOfFile || byte == kNameEnd) {
      break;
    }
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

// The spawn search goes on until a Z value that is not 0, keeping the last value of each axis.
void readSpawnPoint(ByteStream& world, WorldSummary& summary) {
  while (skipPast(world, tags::kSpawn)) {
    int axis = world.readByte();
    std::optional<std::uint8_t>* field = axis == 'X'   ? &summary.spawnX
                                         : axis == 'Y' ? &summary.spawnY
                                         : axis == 'Z' ? &summary.spawnZ
                                                       : nullptr;
    if (field == nullptr) {
      if (axis == ByteStream::kEndOfFile) {
        return;
      }
      continue;
    }
    std::optional<std::uint8_t> value = readValueByte(world);
    if (!value) {
      return;
    }
    *field = value;
    if (axis == 'Z' && *value != 0) {
      return;
    }
  }
}

void printField(Console& console, const std::optional<std::uint8_t>& value) {
  if (value) {
    console.printNumber(*value);
  } else {
    console.print("not found");
  }
}

}  // namespace

OrFailure<WorldSummary> scanSummary() {
  WorldSummary summary;
  OrFailure<ByteStream> opened = ByteStream::openForReading(files::kWorld);
  if (!opened.ok()) {
    return opened.failure();
  }
  ByteStream& world = opened.value();
  if (skipPast(world, tags::kGameType)) {
    summary.gameMode = readValueByte(world);
  }
  if (skipPast(world, tags::kLevelName)) {
    summary.levelName = readLevelName(world);
  }
  if (skipPast(world, tags::kHealth)) {
    summary.healthHalfHearts = readValueByte(world);
  }
  readSpawnPoint(world, summary);
  if (FileOutcome read = world.close(); !read.isOk()) {
    return read;
  }
  return summary;
}

void printSummary(Console& console, const WorldSummary& summary, std::uint64_t worldSize,
                  std::string_view warning) {
  console.print("The level.dat has been opened correctly! \n");
  console.print(warning);
  console.print("\n");

  console.print("Level name ==> ");
  console.print(summary.levelName);
  console.print("\n\n");

  console.print("The level.dat size is ==> ");
  console.printNumber(static_cast<long long>(worldSize));
  console.print(" bytes \n\n");

  console.print("Gametype ==> ");
  if (!summary.gameMode) {
    console.print("not found \n");
  } else if (*summary.gameMode == 1) {
    console.print("Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n");
  } else {
    console.print("Survival \n");
  }
  console.print("\n");

  console.print("Health ==> ");
  if (summary.healthHalfHearts) {
    console.printHearts(static_cast<float>(*summary.healthHalfHearts) / 2.0f);
    console.print(" Hearts");
  } else {
    console.print("not found");
  }
  console.print("\n\n");

  console.print("Spawn ==> X ");
  printField(console, summary.spawnX);
  console.print(" Y ");
  printField(console, summary.spawnY);
  console.print(" Z ");
  printField(console, summary.spawnZ);
  console.print("\n\n");
}
