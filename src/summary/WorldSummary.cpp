#include "summary/WorldSummary.h"

#include "console/Console.h"
#include "worldfile/ByteStream.h"
#include "worldfile/FileNames.h"
#include "worldfile/TagMatcher.h"
#include "worldfile/TagNames.h"
#include "worldfile/TagSearch.h"

namespace {

// The fields of the summary, in the order the matcher is given them.
enum Field : std::size_t { gameType, levelName, health, spawnX, spawnY, spawnZ };

// A string tag's value: its length (2 bytes, low byte first), then its bytes, of which the name
// field keeps as many as it holds. None when the file ends inside it. Its bytes go by the
// matcher unsearched.
std::optional<std::string> readText(ByteStream& world, TagMatcher& matcher) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const int byte = world.readByte();
    if (byte == ByteStream::kEndOfFile) {
      return std::nullopt;
    }
    matcher.pass(byte);
    length |= static_cast<std::size_t>(byte) << (8 * i);
  }
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const int byte = world.readByte();
    if (byte == ByteStream::kEndOfFile) {
      return std::nullopt;
    }
    matcher.pass(byte);
    if (text.size() < WorldSummary::kLevelNameField - 1) {
      text.push_back(static_cast<char>(byte));
    }
  }
  return text;
}

// Takes each value found in turn; knows when nothing later in the file can change the summary.
class SummaryScan {
 public:
  explicit SummaryScan(WorldSummary& summary) : summary_(summary) {}

  bool done() const {
    return summary_.gameMode && nameFound_ && summary_.healthHalfHearts && spawnEnded_;
  }

  void takeName(std::string name) {
    if (!nameFound_) {
      summary_.levelName = std::move(name);
      nameFound_ = true;
    }
  }

  // A player's spawn point that was never set is all zeros and stands before the world's: a
  // SpawnZ that is not 0 is the one that ends the spawn point's search.
  void takeInteger(std::size_t field, std::int64_t value) {
    switch (field) {
      case gameType:
        takeFirst(summary_.gameMode, value);
        return;
      case health:
        takeFirst(summary_.healthHalfHearts, value);
        return;
      case spawnX:
        takeSpawn(summary_.spawnX, value);
        return;
      case spawnY:
        takeSpawn(summary_.spawnY, value);
        return;
      default:
        takeSpawn(summary_.spawnZ, value);
        spawnEnded_ = spawnEnded_ || value != 0;
        return;
    }
  }

 private:
  static void takeFirst(std::optional<std::int64_t>& field, std::int64_t value) {
    if (!field) {
      field = value;
    }
  }
  void takeSpawn(std::optional<std::int64_t>& axis, std::int64_t value) const {
    if (!spawnEnded_) {
      axis = value;
    }
  }

  WorldSummary& summary_;
  bool nameFound_ = false;
  bool spawnEnded_ = false;
};

void printField(Console& console, const std::optional<std::int64_t>& value) {
  if (value) {
    console.printNumber(*value);
  } else {
    console.print("not found");
  }
}

std::optional<float> healthOf(const WorldSummary& summary) {
  if (summary.player) {
    return summary.player->halfHearts;
  }
  if (summary.healthHalfHearts) {
    return static_cast<float>(*summary.healthHalfHearts);
  }
  return std::nullopt;
}

// A player with a game mode of their own plays in it whatever level.dat says.
void printPlayersOwnMode(Console& console, const std::optional<PlayerSummary>& player) {
  if (!player || !player->gameMode || (*player->gameMode != 0 && *player->gameMode != 1)) {
    return;
  }
  console.print(*player->gameMode == 1 ? "The player plays in Creative. \n"
                                       : "The player plays in Survival. \n");
}

}  // namespace

// Every whole tag of the six fields is found, and its value stepped over, however many of the
// fields are known already; the scan stops once none can change.
FileResult<WorldSummary> scanSummary(ByteStream& world) {
  WorldSummary summary;
  TagMatcher matcher({tags::kGameType, tags::kLevelName, tags::kHealth, tags::kSpawnX,
                      tags::kSpawnY, tags::kSpawnZ});
  SummaryScan scan(summary);
  while (!scan.done() && readPastTag(world, matcher)) {
    const std::size_t field = matcher.field();
    if (field == levelName) {
      std::optional<std::string> name = readText(world, matcher);
      if (!name) {
        break;
      }
      scan.takeName(std::move(*name));
      continue;
    }
    const std::optional<std::int64_t> value = readInteger(world, matcher);
    if (!value) {
      break;
    }
    scan.takeInteger(field, *value);
  }
  if (FileOutcome read = world.outcome(); !read.ok()) {
    return read.failure();
  }
  return summary;
}

FileResult<WorldSummary> scanSummary() {
  return readingFile<WorldSummary>(files::kWorld,
                                   [](ByteStream& world) { return scanSummary(world); });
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
  printPlayersOwnMode(console, summary.player);
  console.print("\n");

  console.print("Health ==> ");
  if (std::optional<float> halfHearts = healthOf(summary)) {
    console.printHearts(*halfHearts / 2.0f);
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
