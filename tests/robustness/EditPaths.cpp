#include "EditPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

const std::string kContinue = "Press any key then enter to continue \n";

// The staged replacement is a second name of the last working file: it takes no room.
const std::vector<std::string> kHealthWrites = {"level.dat.copy", "levelhealth.dat"};
const std::vector<std::string> kGameModeWrites = {"level.dat.copy", "level.dat.gametypechanger"};
const std::vector<std::string> kInventoryWrites = {"level.dat.copy", "level.dat.countfinder",
                                                   "level.dat.USETHISONEMAN", "level.dat.backup"};

// The world with the entry of one slot byte holding something else.
SampleWorldOptions withEntry(SampleWorldOptions options, int slotByte, int id, int count) {
  for (InventoryEntry& entry : options.inventory) {
    if (entry.slot == slotByte) {
      entry.id = id;
      entry.count = count;
      return options;
    }
  }
  throw std::logic_error("the sample inventory has no slot byte " + std::to_string(slotByte));
}

EditPath refusal(std::string name, std::string script, SampleWorldOptions world, Ending ending,
                 std::vector<std::string> shows) {
  EditPath path{std::move(name), std::move(script), world, ending, world, std::move(shows), {}};
  return path;
}

}  // namespace

std::vector<Step> parseScript(std::string_view script) {
  std::vector<Step> steps;
  std::istringstream words{std::string(script)};
  std::string word;
  while (words >> word) {
    StepKind kind;
    switch (word[0]) {
      case '.':
        kind = StepKind::pause;
        break;
      case '?':
        kind = StepKind::word;
        break;
      case '#':
        kind = StepKind::number;
        break;
      default:
        throw std::logic_error("unmarked answer in script: " + word);
    }
    if (word.size() < 2) {
      throw std::logic_error("empty answer in script: " + std::string(script));
    }
    steps.push_back({kind, word.substr(1)});
  }
  return steps;
}

std::string answersOf(const std::vector<Step>& steps, std::size_t from, std::size_t to) {
  std::string input;
  for (std::size_t i = from; i < to && i < steps.size(); ++i) {
    if (!input.empty()) {
      input += ' ';
    }
    input += steps[i].answer;
  }
  return input.empty() ? input : input + "\n";
}

std::vector<EditPath> allPaths(std::uint64_t fillerBytes) {
  SampleWorldOptions survival;
  survival.fillerBytes = fillerBytes;
  SampleWorldOptions creative = survival;
  creative.gameType = 1;

  auto health = [&](int halfHearts) {
    SampleWorldOptions edited = survival;
    edited.health = halfHearts;
    return edited;
  };
  SampleWorldOptions madeCreative = survival;
  madeCreative.gameType = 1;
  // Slot number n is slot byte n + 9.
  SampleWorldOptions stoneInSlot5 = withEntry(survival, 14, 1, 10);
  SampleWorldOptions alsoShovelInSlot20 = withEntry(stoneInSlot5, 29, 256, 1);
  SampleWorldOptions dirtInSlotMinus8 = withEntry(survival, 1, 3, 7);

  // Every edit shows "DONE!" and then pauses.
  const std::vector<std::string> done = {std::string(kDone), kContinue};

  std::vector<EditPath> paths = {
      {"Health", ".x ?y ?Health #30 .k", survival, Ending::edited, health(30), done, kHealthWrites},
      {"HealthMax", ".x ?y ?Health #255 .k", survival, Ending::edited, health(255), done,
       kHealthWrites},
      refusal("HealthTooMany", ".x ?y ?Health #256 .k", survival, Ending::refused,
              {"That is too many half hearts! Max is 255! \n", kContinue}),
      refusal("HealthBelowZero", ".x ?y ?Health #-1 .k", survival, Ending::refused,
              {"You can't have less than 0 half hearts! \n", kContinue}),
      {"GameMode", ".x ?y ?Gamemode ?creative .k", survival, Ending::edited, madeCreative, done,
       kGameModeWrites},
      {"GameModeSurvival", ".x ?y ?Gamemode ?survival .k", creative, Ending::edited, survival, done,
       kGameModeWrites},
      {"Inventory", ".x ?n #5 ?Stone #10 ?yes .k", survival, Ending::edited, stoneInSlot5, done,
       kInventoryWrites},
      {"InventoryTwoCycles", ".x ?n #5 ?Stone #10 ?no #20 ?IronShovel #1 ?yes .k", survival,
       Ending::edited, alsoShovelInSlot20, done, kInventoryWrites},
      {"InventoryAfterOtherSetting", ".x ?y ?Speed #5 ?Stone #10 ?yes .k", survival, Ending::edited,
       stoneInSlot5, done, kInventoryWrites},
      {"InventoryLowestSlot", ".x ?n #-8 ?Dirt #7 ?yes .k", survival, Ending::edited,
       dirtInSlotMinus8, done, kInventoryWrites},
      refusal("SlotTooHigh", ".x ?n #37 .k", survival, Ending::refusedCopyRemoved,
              {"You can't have more than 36 slots! \n", kContinue}),
      refusal("SlotTooLow", ".x ?n #-9 .k", survival, Ending::refusedCopyRemoved,
              {"You can't have a slot number below -8! \n", kContinue}),
      refusal("Slot108", ".x ?n #108 .k .k", survival, Ending::refusedCopyRemoved,
              {"it worked!", kContinue, "You can't have more than 36 slots! \n", kContinue}),
      refusal("UnknownName", ".x ?n #5 ?Stoen .k", survival, Ending::refusedCopyRemoved,
              {"Error! No match found! Look at the file Hippos Are Pooping NOW! \n", kContinue}),
      refusal("CountTooHigh", ".x ?n #5 ?Stone #256 .k", survival, Ending::refusedCopyRemoved,
              {"You can't edit that much in!  Max is 255! \n", kContinue}),
      refusal("CountBelowZero", ".x ?n #5 ?Stone #-1 .k", survival, Ending::refusedCopyRemoved,
              {"You can't edit in less than 0! \n", kContinue}),
      refusal("SecondCycleRefused", ".x ?n #5 ?Stone #10 ?no #37 .k", survival,
              Ending::refusedCopyRemoved, {"You can't have more than 36 slots! \n", kContinue}),
  };
  return paths;
}

std::vector<EditPath> editingPaths(std::uint64_t fillerBytes) {
  return {pathNamed("Health", fillerBytes), pathNamed("GameMode", fillerBytes),
          pathNamed("InventoryTwoCycles", fillerBytes)};
}

EditPath pathNamed(const std::string& name, std::uint64_t fillerBytes) {
  for (EditPath& path : allPaths(fillerBytes)) {
    if (path.name == name) {
      return path;
    }
  }
  throw std::logic_error("no dialogue path named " + name);
}

std::string couldNotWrite(const std::string& file, const std::string& reason) {
  return "Could not write " + file + ": " + reason + " \n";
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string missingInOrder(std::string_view text, const std::vector<std::string>& parts) {
  std::size_t from = 0;
  for (const std::string& part : parts) {
    std::size_t at = text.find(part, from);
    if (at == std::string_view::npos) {
      return part;
    }
    from = at + part.size();
  }
  return {};
}

std::string whichWorld(const Bytes& actual, const Bytes& loaded, const Bytes& edited) {
  if (actual == loaded) {
    return "the world as loaded";
  }
  if (actual == edited) {
    return "the edited world";
  }
  auto [difference, unused] =
      std::mismatch(actual.begin(), actual.end(), loaded.begin(), loaded.end());
  return "neither world: " + std::to_string(actual.size()) +
         " bytes, differing from the world as loaded from byte " +
         std::to_string(difference - actual.begin());
}

void expectFolder(const std::map<std::string, Bytes>& files, const Bytes& world,
                  const std::optional<Bytes>& copy, const Bytes& loaded, const Bytes& edited,
                  const std::vector<std::string>& alsoThere) {
  std::set<std::string> expectedNames(alsoThere.begin(), alsoThere.end());
  expectedNames.insert("level.dat");
  if (copy) {
    expectedNames.insert("level.dat.copy");
  }
  std::set<std::string> names;
  for (const auto& [name, unused] : files) {
    names.insert(name);
  }
  EXPECT_EQ(names, expectedNames) << "the files left in the folder";

  auto worldFile = files.find("level.dat");
  if (worldFile == files.end()) {
    ADD_FAILURE() << "level.dat is gone";
  } else {
    EXPECT_TRUE(worldFile->second == world)
        << "level.dat is " << whichWorld(worldFile->second, loaded, edited) << ", expected "
        << whichWorld(world, loaded, edited);
  }
  auto copyFile = files.find("level.dat.copy");
  if (copy && copyFile != files.end()) {
    EXPECT_TRUE(copyFile->second == *copy)
        << "level.dat.copy is " << whichWorld(copyFile->second, loaded, edited) << ", expected "
        << whichWorld(*copy, loaded, edited);
  }
}

std::string identifier(std::string_view text) {
  std::string name;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name.push_back(plain ? c : '_');
  }
  return name;
}

Bytes readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Bytes bytes;
  if (!in) {
    return bytes;
  }
  in.seekg(0, std::ios::end);
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}
