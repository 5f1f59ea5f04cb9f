// Writes worlds exported as the game exports them (one zip file of the world's folder) as JSON
// for the web page's browser tests, each with what the native tool does to the same folder:
// the world made in a scratch folder (level.dat, and a database made by stock LevelDB), zipped
// by the tests' own zip writer, then the native tool run in the folder with the row's answers
// on a pseudo-terminal. The page is held to that run: the same screens, and the same files.
//
//   zorv-export-worlds FILE.json
//
// Each world: its name, the zip's file name and bytes, the answers, the native run's screens,
// and the files of the folder the run made or changed (paths with "/", the database's too) and
// the ones it removed.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CompressedTables.h"
#include "DatabaseFixture.h"
#include "NativeRuns.h"
#include "SamplePlayerRecord.h"
#include "SampleWorld.h"
#include "ScratchFolder.h"
#include "ZipWriter.h"

namespace {

using namespace native;
namespace fs = std::filesystem;

const std::string kLocalPlayer = "~local_player";

Bytes recordWith(float health, std::int32_t mode) {
  PlayerRecordOptions options;
  options.health = health;
  options.playerGameMode = mode;
  options.inventory = emptyInventory(36);
  return playerRecordOf(options);
}

// Every file under folder, by its path there with "/" between folders.
std::map<std::string, Bytes> filesUnder(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(folder).generic_string()] = readFile(entry.path());
    }
  }
  return files;
}

struct ExportedWorld {
  std::string name;
  std::string zipName;
  // Where the world's files are inside the zip: "" at its top, or "Some World/".
  std::string folderInZip;
  std::string input;
  // Makes the world's folder.
  std::function<void(const ScratchFolder&)> make;
};

// A world of today: level.dat, a name, and a database whose local player is in a table among
// tables of terrain, with an older value of it in another table below.
void makeTodaysWorld(const ScratchFolder& folder, int gameType, std::int32_t playerMode) {
  folder.write("level.dat", makeSampleWorld({.gameType = gameType, .layout = WorldLayout::today}));
  folder.write("levelname.txt", toBytes("My World"));
  fixture::DatabaseContents contents;
  contents.terrainKeys = 1200;
  contents.inTables = {{kLocalPlayer, recordWith(20.0f, playerMode)}};
  contents.inLog = {{"player_server_zorv", recordWith(14.0f, 5)}};
  fixture::makeDatabase(folder.path() / "db", contents);
}

std::vector<ExportedWorld> exportedWorlds() {
  std::vector<ExportedWorld> worlds;
  worlds.push_back({"AtTheTopOfTheZip", "My World.zip", "", "x y Health 30 x",
                    [](const ScratchFolder& folder) { makeTodaysWorld(folder, 0, 5); }});
  worlds.push_back({"InAFolderOfTheZip", "Survival Island (2).zip", "Survival Island/",
                    "x y Gamemode creative x",
                    [](const ScratchFolder& folder) { makeTodaysWorld(folder, 0, 0); }});
  worlds.push_back({"WithoutItsDatabase", "Old World.zip", "", "x y Health 7 x",
                    [](const ScratchFolder& folder) {
                      folder.write("level.dat", makeSampleWorld({}));
                      folder.write("levelname.txt", toBytes("Old World"));
                    }});
  worlds.push_back({"WithCompressedTables", "Packed.zip", "", "x y Health 40 x",
                    [](const ScratchFolder& folder) {
                      makeTodaysWorld(folder, 0, 5);
                      std::vector<fixture::BlockPacking> packings = {
                          fixture::BlockPacking::rawDeflate, fixture::BlockPacking::zlib};
                      if (fixture::canPack(fixture::BlockPacking::zstd)) {
                        packings.push_back(fixture::BlockPacking::zstd);
                      }
                      fixture::rewriteTables(folder.path() / "db", packings);
                    }});
  worlds.push_back({"LeftAsItWas", "Unchanged.zip", "", "x y",
                    [](const ScratchFolder& folder) { makeTodaysWorld(folder, 0, 5); }});
  return worlds;
}

// The folder as the game exports it: its files in the order of their paths, folders with
// entries of their own, small files stored and the rest deflated, as zip tools do.
Bytes zipOfFolder(const std::map<std::string, Bytes>& files, const std::string& folderInZip) {
  std::vector<fixture::ZipEntry> entries;
  if (!folderInZip.empty()) {
    entries.push_back({folderInZip, {}, false});
  }
  bool databaseFolder = false;
  for (const auto& [path, bytes] : files) {
    if (path.starts_with("db/") && !databaseFolder) {
      entries.push_back({folderInZip + "db/", {}, false});
      databaseFolder = true;
    }
    entries.push_back({folderInZip + path, bytes, bytes.size() > 64});
  }
  return fixture::zipOf(entries);
}

std::string filesJson(const std::map<std::string, Bytes>& files) {
  std::ostringstream json;
  json << "{";
  bool first = true;
  for (const auto& [path, bytes] : files) {
    json << (first ? "" : ", ") << quoted(path) << ": " << quoted(base64(asText(bytes)));
    first = false;
  }
  json << "}";
  return json.str();
}

std::string worldJson(const ExportedWorld& world) {
  ScratchFolder folder;
  world.make(folder);
  const std::map<std::string, Bytes> before = filesUnder(folder.path());
  const Bytes zip = zipOfFolder(before, world.folderInZip);
  const std::vector<std::string> screens = screensOf(runOnTerminal(folder, world.input));
  std::map<std::string, Bytes> changed = filesUnder(folder.path());
  std::vector<std::string> removed;
  for (const auto& [path, bytes] : before) {
    if (auto now = changed.find(path); now == changed.end()) {
      removed.push_back(path);
    } else if (now->second == bytes) {
      changed.erase(now);
    }
  }
  std::ostringstream json;
  json << "{\"name\": " << quoted(world.name) << ", \"zipName\": " << quoted(world.zipName)
       << ", \"folderInZip\": " << quoted(world.folderInZip)
       << ", \"zip\": " << quoted(base64(asText(zip)))
       << ", \"input\": " << quoted(base64(world.input)) << ", \"screens\": [";
  for (std::size_t i = 0; i < screens.size(); ++i) {
    json << (i > 0 ? ", " : "") << quoted(base64(screens[i]));
  }
  json << "], \"changed\": " << filesJson(changed) << ", \"removed\": [";
  for (std::size_t i = 0; i < removed.size(); ++i) {
    json << (i > 0 ? ", " : "") << quoted(removed[i]);
  }
  json << "]}";
  return json.str();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: zorv-export-worlds FILE.json\n";
    return 2;
  }
  std::vector<std::string> rows;
  for (const ExportedWorld& world : exportedWorlds()) {
    rows.push_back(worldJson(world));
  }
  writeJsonRows(argv[1], "", "worlds", rows);
  std::cout << rows.size() << " exported worlds written to " << argv[1] << "\n";
  return 0;
}
