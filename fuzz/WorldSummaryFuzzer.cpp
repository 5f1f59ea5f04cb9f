// Fuzzes the world summary: the input is the whole level.dat. Checked against the whole tags of
// the input, found straight from the file format's rule (FuzzSupport.h): every field the
// summary shows is the full value of a whole tag of its name, and the first whole tag of the
// summary's fields is always found.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "summary/WorldSummary.h"
#include "worldfile/ByteStream.h"

using namespace fuzzsupport;

namespace {

const Types kStringType = {8};
constexpr std::size_t kShownNameBytes = WorldSummary::kLevelNameField - 1;

std::string show(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string("-");
}

// The text of a whole string tag: its length, then its bytes; none when the input cuts it.
std::optional<std::string> textOf(const Bytes& bytes, const WholeTag& tag) {
  if (tag.valueStart + 2 > bytes.size()) {
    return std::nullopt;
  }
  const std::size_t length = bytes[tag.valueStart] + std::size_t{256} * bytes[tag.valueStart + 1];
  const std::size_t start = tag.valueStart + 2;
  if (start + length > bytes.size()) {
    return std::nullopt;
  }
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                     bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
}

// A value shown for the field is the full value of one of its whole tags.
void checkComesFromATag(const Bytes& world, const std::optional<std::int64_t>& shown,
                        std::string_view name) {
  if (!shown) {
    return;
  }
  for (const WholeTag& tag : wholeTags(world, name, kIntegerTypes)) {
    if (valueOf(world, tag) == shown) {
      return;
    }
  }
  fail(std::string(name) + " " + std::to_string(*shown) +
       " is the value of no whole tag of it in " + printable(world));
}

void checkNameComesFromATag(const Bytes& world, const std::string& shown) {
  if (shown.empty()) {
    return;
  }
  for (const WholeTag& tag : wholeTags(world, "LevelName", kStringType)) {
    const std::optional<std::string> text = textOf(world, tag);
    if (text && text->substr(0, kShownNameBytes) == shown) {
      return;
    }
  }
  fail("the level name is the text of no whole LevelName tag in " + printable(world));
}

// Nothing stands before the first whole tag of the six fields to hide it: it is found.
void checkTheFirstTagIsFound(const Bytes& world, const WorldSummary& s) {
  struct First {
    std::string_view name;
    WholeTag tag;
  };
  std::optional<First> first;
  for (std::string_view name : {"GameType", "Health", "SpawnX", "SpawnY", "SpawnZ"}) {
    for (const WholeTag& tag : wholeTags(world, name, kIntegerTypes)) {
      if (!first || tag.nameStart < first->tag.nameStart) {
        first = First{name, tag};
      }
      break;
    }
  }
  for (const WholeTag& tag : wholeTags(world, "LevelName", kStringType)) {
    if (!first || tag.nameStart < first->tag.nameStart) {
      first = First{"LevelName", tag};
    }
    break;
  }
  if (!first) {
    return;
  }
  const std::string what = "the first whole tag, " + std::string(first->name) + ", ";
  if (first->name == "LevelName") {
    const std::optional<std::string> text = textOf(world, first->tag);
    check(!text || text->substr(0, kShownNameBytes) == s.levelName, what + "is not shown");
    return;
  }
  const std::optional<std::int64_t> value = valueOf(world, first->tag);
  if (!value) {
    return;  // cut by the end of the file: nothing after it either
  }
  if (first->name == "GameType") {
    check(s.gameMode == value, what + "shows " + show(s.gameMode));
  } else if (first->name == "Health") {
    check(s.healthHalfHearts == value, what + "shows " + show(s.healthHalfHearts));
  } else if (first->name == "SpawnZ" && *value != 0) {
    check(s.spawnZ == value && !s.spawnX && !s.spawnY, what + "did not end the spawn point");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes world(data, data + size);
  // The scan runs on the bytes in memory: no file, no call to the system.
  ByteStream stream = ByteStream::reading(world, "level.dat");
  FileResult<WorldSummary> scanned = scanSummary(stream);
  check(stream.close().ok() && scanned.ok(), "bytes in memory that could not be read");
  const WorldSummary& real = scanned.value();

  check(real.levelName.size() <= kShownNameBytes, "level name too long");
  checkNameComesFromATag(world, real.levelName);
  checkComesFromATag(world, real.gameMode, "GameType");
  checkComesFromATag(world, real.healthHalfHearts, "Health");
  checkComesFromATag(world, real.spawnX, "SpawnX");
  checkComesFromATag(world, real.spawnY, "SpawnY");
  checkComesFromATag(world, real.spawnZ, "SpawnZ");
  checkTheFirstTagIsFound(world, real);
  return 0;
}
