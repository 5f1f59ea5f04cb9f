// Worlds that lack what an editor changes: a world written by a newer version of the game,
// which keeps the player (health, inventory) out of level.dat and has a "ForceGameType" field
// before "GameType"; a text file; worlds where only some of the chosen slots exist. An edit
// that finds nothing to change says so and leaves level.dat exactly as it was; one that finds
// something behaves as always, even when the new bytes equal the old ones.

#include <string>
#include <vector>

#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"

namespace {

using namespace transcript;

// A named tag's head: its type byte, then its name with the name's length, low byte first.
std::string tagHead(char type, const std::string& name) {
  return std::string{type, static_cast<char>(name.size()), '\0'} + name;
}

std::string intValue(std::uint8_t low) {
  return std::string{static_cast<char>(low), '\0', '\0', '\0'};
}

// The little-endian named tags of a newer world: no Health, no Inventory.
Bytes newerWorld(std::uint8_t gameType) {
  constexpr char kInt = 3;
  constexpr char kString = 8;
  return toBytes(std::string("\x0a\x00\x00", 3) +  // the root compound
                 tagHead(kInt, "ForceGameType") + intValue(gameType) + tagHead(kInt, "GameType") +
                 intValue(gameType) + tagHead(kString, "LevelName") + std::string("\x05\x00", 2) +
                 "Later" + tagHead(kInt, "SpawnX") + intValue(64) + tagHead(kInt, "SpawnY") +
                 intValue(70) + tagHead(kInt, "SpawnZ") + intValue(32) + std::string(1, '\0'));
}

SummaryLines newerLines(const Bytes& world, const std::string& gameType) {
  SummaryLines lines = nothingFound(world.size());
  lines.levelName = "Later";
  lines.gameType = gameType;
  // The summary looks for the spawn point after the health, and the search for a health that
  // is not there reads to the end of the file.
  lines.spawn = "X not found Y not found Z not found";
  return lines;
}

Bytes withEntries(std::vector<InventoryEntry> inventory, SampleWorldOptions options = {}) {
  options.inventory = std::move(inventory);
  return makeSampleWorld(options);
}

}  // namespace

std::vector<Dialogue> missingFieldDialogues() {
  const Bytes newer = newerWorld(0);
  const std::string newerStart = upToMenu(newerLines(newer, "Survival \n"));
  const Bytes text = toBytes("These are my notes about the world, not the world itself.\n");
  const std::string cycle = kSlotQuestion + kNameQuestion + kCountQuestion + kDoneQuestion;

  // Entries for slot bytes 0 to 5 only, each with its Count before its Slot and its id after.
  const std::vector<InventoryEntry> few = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3},
                                           {3, 4, 4}, {4, 5, 5}, {5, 6, 6}};
  const Bytes fewSlots = withEntries(few);
  SummaryLines fewLines;
  fewLines.size = std::to_string(fewSlots.size());
  std::vector<InventoryEntry> fewEdited = few;
  fewEdited[4] = {4, 264, 7};  // slot -5 is slot byte 4

  const Bytes world = makeSampleWorld({});
  SummaryLines sampleLines;
  sampleLines.size = std::to_string(world.size());

  return {
      {"NewerWorldHasNoHealth", newer, "x y Health 30 x",
       newerStart + kSettingQuestion + kHealthQuestion + kNoHealth, worldAndCopy(newer, newer)},
      // "GameType" stands inside "ForceGameType" too, so both are set.
      {"NewerWorldGetsBothGameTypes", newer, "x y Gamemode creative x",
       newerStart + kSettingQuestion + kGameModeQuestion + kGameModeDone,
       worldAndCopy(newerWorld(1), newer)},
      {"NewerWorldShowsForceGameTypeAsTheGameMode", newerWorld(1), "x",
       upToMenu(newerLines(newer, "Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n")) +
           kInputEnded,
       worldAndCopy(newerWorld(1), newerWorld(1))},
      {"NewerWorldHasNoInventory", newer, "x n 0 Stone 5 yes x", newerStart + cycle + kNoChosenSlot,
       worldAndCopy(newer, newer)},
      // A text file, or an empty one, is no world: refused before its summary, whatever the
      // answers would have been.
      {"TextFileIsRefused", text, "x y Health 30 x", kStartScreen + kLoading + kNotAWorld,
       worldAndCopy(text, text)},
      {"EmptyFileIsRefused", Bytes{}, "x y Health 30 x", kStartScreen + kLoading + kNotAWorld,
       worldAndCopy({}, {})},
      // Slot 20 is in no entry; slot -5 is, and its edit is made.
      {"OnlySomeChosenSlotsExist", fewSlots, "x n 20 Diamond 5 no -5 Diamond 7 yes x",
       upToMenu(fewLines) + cycle + cycle + kInventoryDone,
       worldAndCopy(withEntries(fewEdited), fewSlots)},
      {"TheSameHealthAgainIsStillAnEdit", world, "x y Health 20 x",
       upToMenu(sampleLines) + kSettingQuestion + kHealthQuestion + kHealthDone,
       worldAndCopy(world, world)},
  };
}
