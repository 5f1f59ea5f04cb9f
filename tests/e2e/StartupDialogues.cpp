/*
 * Builds the table of end-to-end runs that cover the tool's start: loading level.dat, making the
 * start copy, and showing the summary and the first pause, up to the menu. A row pairs the world
 * file's bytes and the typed input with the complete expected output and the files expected
 * afterwards. The expected text is put together from transcript pieces, with the summary's fields
 * taken from SummaryLines. Runs that get past loading stop at the menu because their input runs
 * out there, so level.dat and its copy are both expected to hold the starting bytes.
 */
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"

namespace {

using transcript::kInputEnded;
using transcript::SummaryLines;

Bytes sampleWorld(const SampleWorldOptions& options = {}) {
  return makeSampleWorld(options);
}

// The size is taken from the bytes themselves, so it stays right when an option changes the file's
// length. The other fields keep SummaryLines' defaults, and a row whose options show in the
// summary has to overwrite those itself.
SummaryLines linesFor(const Bytes& world) {
  SummaryLines lines;
  lines.size = std::to_string(world.size());
  return lines;
}

}  // namespace

std::vector<Dialogue> startupDialogues() {
  std::vector<Dialogue> dialogues;
  {
    Bytes world = sampleWorld();
    dialogues.push_back({"InputEndsAtTheMenu",
                         world,
                         "x\n",
                         transcript::upToMenu(linesFor(world)) + kInputEnded,
                         {{"level.dat", world}, {"level.dat.copy", world}}});
    // The pause has nothing to read either; the run goes on to the menu and ends there.
    dialogues.push_back({"InputEndsAtTheFirstPause",
                         world,
                         "",
                         transcript::upToMenu(linesFor(world)) + kInputEnded,
                         {{"level.dat", world}, {"level.dat.copy", world}}});
  }
  // No level.dat is placed (nullopt), yet an empty level.dat.copy is expected to remain.
  dialogues.push_back({"MissingWorldShowsTheErrorBlockTwice",
                       std::nullopt,
                       "x\n",
                       transcript::kStartScreen + transcript::kLoading + transcript::kMissingWorld,
                       {{"level.dat.copy", {}}}});
  {
    Bytes world = sampleWorld({.levelName = "Creative Land", .gameType = 1, .health = 19});
    SummaryLines lines = linesFor(world);
    lines.levelName = "Creative Land";
    lines.gameType = "Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n";
    // Health counts half hearts: 19 / 2 = 9.5.
    lines.health = "9.5 Hearts";
    dialogues.push_back({"CreativeWorldShowsTheWarning",
                         world,
                         "ok\n",
                         transcript::upToMenu(lines) + kInputEnded,
                         {{"level.dat", world}, {"level.dat.copy", world}}});
  }
  {
    // The spawn point's ints are shown whole and with their signs.
    Bytes world = sampleWorld({.spawnX = 400, .spawnY = -64, .spawnZ = -2'000'000'000});
    SummaryLines lines = linesFor(world);
    lines.spawn = "X 400 Y -64 Z -2000000000";
    dialogues.push_back({"FarAndNegativeSpawnPointIsShownWhole",
                         world,
                         "x\n",
                         transcript::upToMenu(lines) + kInputEnded,
                         {{"level.dat", world}, {"level.dat.copy", world}}});
  }
  {
    // An empty file is no world: the start copy is made, then the file is refused.
    dialogues.push_back({"EmptyWorldIsRefused",
                         Bytes{},
                         "x\n",
                         transcript::kStartScreen + transcript::kLoading + transcript::kNotAWorld,
                         {{"level.dat", {}}, {"level.dat.copy", {}}}});
  }
  {
    Bytes garbage;
    for (unsigned i = 0; i < 5000; ++i) {
      // The product wraps at 32 bits and its bits 13 to 20 become the byte, so the same 5000 bytes
      // come out in each run. Byte 8, where a world has its root compound's type 10, comes out as
      // 222.
      garbage.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 13));
    }
    dialogues.push_back({"GarbageWorldIsRefused",
                         garbage,
                         "x\n",
                         transcript::kStartScreen + transcript::kLoading + transcript::kNotAWorld,
                         {{"level.dat", garbage}, {"level.dat.copy", garbage}}});
  }
  {
    Bytes world = sampleWorld();
    // Blank lines do not end the pause; the menu answer then meets the end of input.
    dialogues.push_back({"BlankLinesDoNotEndThePause",
                         world,
                         "\n\n\n",
                         transcript::upToMenu(linesFor(world)) + kInputEnded,
                         {{"level.dat", world}, {"level.dat.copy", world}}});
  }
  return dialogues;
}
