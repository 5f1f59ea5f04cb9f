// Worlds that lack what an editor changes: a world written by today's version of the game,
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

// A world in today's layout: no Health, no Inventory.
Bytes newerWorld(int gameType, int forceGameType = 0) {
  return makeSampleWorld({.levelName = "Later",
                          .gameType = gameType,
                          .spawnX = 64,
                          .spawnY = 70,
                          .spawnZ = -32,
                          .layout = WorldLayout::today,
                          .forceGameType = forceGameType});
}

SummaryLines newerLines(const Bytes& world, const std::string& gameType) {
  SummaryLines lines = nothingFound(world.size());
  lines.levelName = "Later";
  lines.gameType = gameType;
  lines.spawn = "X 64 Y 70 Z -32";
  return lines;
}

const std::string kCreative = "Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n";

// A newer world's summary is followed by the line that says where its player is.
std::string upToMenuOfNewer(const SummaryLines& lines) {
  return kStartScreen + kLoading + summary(lines) + kCopyTheFolder + kMenuQuestion;
}

Bytes withEntries(std::vector<InventoryEntry> inventory, SampleWorldOptions options = {}) {
  options.inventory = std::move(inventory);
  return makeSampleWorld(options);
}

}  // namespace

std::vector<Dialogue> missingFieldDialogues() {
  const Bytes newer = newerWorld(0);
  const std::string newerStart = upToMenuOfNewer(newerLines(newer, "Survival \n"));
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
      // "GameType" inside "ForceGameType" is no tag: the game mode shown and set is GameType's,
      // and ForceGameType stays as it was.
      {"NewerWorldGetsOnlyItsGameType", newer, "x y Gamemode creative x",
       newerStart + kSettingQuestion + kGameModeQuestion + kGameModeDone,
       worldAndCopy(newerWorld(1), newer)},
      {"NewerWorldShowsGameTypeNotForceGameType", newerWorld(1), "x",
       upToMenuOfNewer(newerLines(newer, kCreative)) + kInputEnded,
       worldAndCopy(newerWorld(1), newerWorld(1))},
      {"NewerForcedWorldKeepsForceGameType", newerWorld(1, 1), "x y Gamemode survival x",
       upToMenuOfNewer(newerLines(newer, kCreative)) + kSettingQuestion + kGameModeQuestion +
           kGameModeDone,
       worldAndCopy(newerWorld(0, 1), newerWorld(1, 1))},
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
