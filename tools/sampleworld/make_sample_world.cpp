// make-sample-world: writes a sample level.dat for tests, demos and benchmarks, or with
// --database a world folder of today's layout: level.dat and the database db/ holding the player.

#include "SampleDatabaseWorld.h"
#include "SampleWorld.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: make-sample-world [--layout older|today] [--name TEXT] [--game-type N] "
    "[--force-game-type N] [--health N] [--filler-mib N] [--filler-bytes N] "
    "(OUTPUT_PATH | --database FOLDER)";

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string& reason) {
  std::fprintf(stderr, "make-sample-world: %s; %s\n", reason.c_str(), kUsage);
  return 1;
}

// The whole text must be the number: no sign for unsigned, no spaces, no trailing junk.
template <typename T>
std::optional<T> parseNumber(std::string_view text, T min, T max) {
  T value{};
  // from_chars stops at the first character that doesn't fit without calling it an error, so 12x
  // parses as 12 and the end check is what rejects it. A number too big for T comes back as an
  // error, not as a wrapped value.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Reads the arguments first, then checks how they combine, and writes only after that, so a
// refused command line touches no file. A repeated --layout, --name or number option keeps its
// last value.
int main(int argc, char** argv) {
  SampleWorldOptions options;
  std::optional<std::string> outputPath;
  std::optional<std::string> databaseFolder;
  // The layout defaults to older, so options.layout can't tell a request from the default;
  // --database alone must pass, and --layout older with it must not.
  bool olderLayoutAsked = false;
  std::optional<std::uint64_t> fillerMib;
  std::optional<std::uint64_t> fillerBytes;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("%s\n", kUsage);
      return 0;
    }
    if (!arg.starts_with("-")) {
      if (outputPath) {
        return fail("more than one OUTPUT_PATH");
      }
      outputPath = std::string(arg);
      continue;
    }
    // Checked before the value is fetched, so a misspelt last option is reported as unknown, not
    // as lacking a value. An option added here needs its own branch below, or the final else reads
    // it as a filler size.
    if (arg != "--layout" && arg != "--name" && arg != "--game-type" &&
        arg != "--force-game-type" && arg != "--health" && arg != "--filler-mib" &&
        arg != "--filler-bytes" && arg != "--database") {
      return fail("unknown option " + std::string(arg));
    }
    if (i + 1 >= argc) {
      return fail(std::string(arg) + " needs a value");
    }
    // Takes the next argument whatever it looks like, so --game-type -1 works and --name --help
    // sets the name to --help.
    const std::string_view value = argv[++i];
    const auto bad = [&] {
      return fail("bad value for " + std::string(arg) + ": '" + std::string(value) + "'");
    };

    if (arg == "--layout") {
      if (value != "older" && value != "today") {
        return bad();
      }
      options.layout = value == "today" ? WorldLayout::today : WorldLayout::older;
      olderLayoutAsked = value == "older";
    } else if (arg == "--database") {
      if (databaseFolder) {
        return fail("more than one --database FOLDER");
      }
      databaseFolder = std::string(value);
    } else if (arg == "--name") {
      options.levelName = std::string(value);
    } else if (arg == "--game-type" || arg == "--force-game-type") {
      const auto n = parseNumber<std::int32_t>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
      if (!n) {
        return bad();
      }
      (arg == "--game-type" ? options.gameType : options.forceGameType) = *n;
    } else if (arg == "--health") {
      // Stored as a Short.
      const auto n = parseNumber<int>(value, std::numeric_limits<std::int16_t>::min(),
                                      std::numeric_limits<std::int16_t>::max());
      if (!n) {
        return bad();
      }
      options.health = *n;
    } else {
      const auto n =
          parseNumber<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
      if (!n) {
        return bad();
      }
      (arg == "--filler-mib" ? fillerMib : fillerBytes) = *n;
    }
  }

  if (outputPath && databaseFolder) {
    return fail("give OUTPUT_PATH or --database FOLDER, not both");
  }
  if (!outputPath && !databaseFolder) {
    return fail("missing OUTPUT_PATH or --database FOLDER");
  }
  if (databaseFolder && olderLayoutAsked) {
    return fail("a world with a database is of today's layout, not the older one");
  }
  if (fillerMib && fillerBytes) {
    return fail("give --filler-mib or --filler-bytes, not both");
  }
  constexpr std::uint64_t kMib = 1024 * 1024;
  if (fillerMib) {
    // Guards the product below: 17592186044416 MiB is 2^64 bytes and would wrap to 0, giving a
    // world without filler.
    if (*fillerMib > std::numeric_limits<std::uint64_t>::max() / kMib) {
      return fail("--filler-mib too large");
    }
    options.fillerBytes = *fillerMib * kMib;
  } else if (fillerBytes) {
    options.fillerBytes = *fillerBytes;
  }
  // Asked here to give this cause its own message, since writeSampleWorld just returns false. With
  // a short name --filler-mib 2047 fits; 2048 is 2147483648 bytes, one more than the signed 32-bit
  // length can hold.
  if (!sampleWorldSize(options)) {
    return fail("world too large for the file format (name over 65535 bytes or file over 2 GiB)");
  }
  if (databaseFolder) {
    // The player's health is the record's; level.dat of today's layout holds none.
    PlayerRecordOptions player = samplePlayer();
    // Replaces the health from samplePlayer() even without --health, then with the default 20;
    // maxHealth stays as it was.
    player.health = static_cast<float>(options.health);
    if (!writeSampleDatabaseWorld(*databaseFolder, options, player)) {
      std::fprintf(stderr,
                   "make-sample-world: cannot write a world into %s (one that holds a level.dat "
                   "or a db already is left alone)\n",
                   databaseFolder->c_str());
      return 1;
    }
    return 0;
  }
  // outputPath has a value here: the checks above demand one destination, and the database case
  // has returned.
  if (!writeSampleWorld(*outputPath, options)) {
    std::fprintf(stderr, "make-sample-world: cannot write %s\n", outputPath->c_str());
    return 1;
  }
  return 0;
}
