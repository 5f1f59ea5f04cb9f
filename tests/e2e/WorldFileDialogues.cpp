// What the tool makes of the file it is given and of what an earlier run left beside it: files
// that are no world are refused, a header that disagrees with the file is warned of, and an
// earlier start copy that holds another world than level.dat is kept under a number.

#include <string>
#include <vector>

#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"

namespace {

using namespace transcript;

Bytes withByte(Bytes world, std::size_t at, std::uint8_t value) {
  world.at(at) = value;
  return world;
}

// The world with its header's length field (bytes 4 to 7) set to length.
Bytes withLengthField(Bytes world, std::uint32_t length) {
  for (std::size_t i = 0; i < 4; ++i) {
    world.at(4 + i) = static_cast<std::uint8_t>(length >> (8 * i));
  }
  return world;
}

std::string kept(int number) {
  return "Your earlier level.dat.copy is kept as level.dat.copy." + std::to_string(number) + ". \n";
}

SummaryLines linesOf(const Bytes& world) {
  SummaryLines lines;
  lines.size = std::to_string(world.size());
  return lines;
}

// The summary and menu of a world, with the header warning after the summary's first line.
std::string upToMenuWarned(const Bytes& world, const std::string& warning) {
  std::string start = upToMenu(linesOf(world));
  const std::string opened = "The level.dat has been opened correctly! \n";
  return start.insert(start.find(opened) + opened.size(), warning);
}

}  // namespace

std::vector<Dialogue> notAWorldDialogues() {
  const Bytes world = makeSampleWorld({});
  const Bytes gzip = toBytes(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x0a\x00", 12));
  const Bytes eightBytes(world.begin(), world.begin() + 8);
  const Bytes noCompound = withByte(world, 8, 9);
  // Gzip's magic with a root compound's type byte where a world has it.
  const Bytes gzipLikeAWorld = withByte(gzip, 8, 10);
  // The shortest world: the header (a length of 1) and the root compound's type byte.
  const Bytes nineBytes = {3, 0, 0, 0, 1, 0, 0, 0, 10};
  const std::string refused = kStartScreen + kLoading + kNotAWorld;
  const std::size_t after = world.size() - 8;
  const Bytes oneMore = withLengthField(world, static_cast<std::uint32_t>(after + 1));
  const Bytes oneLess = withLengthField(world, static_cast<std::uint32_t>(after - 1));
  const std::string warning = "Warning: level.dat's header gives ";
  const std::string rest = " bytes after it, but it has " + std::to_string(after) + ". \n";
  return {
      {"GzipFileIsRefused", gzip, "x y Health 30 x", refused, worldAndCopy(gzip, gzip)},
      {"EightBytesAreRefused", eightBytes, "x y Health 30 x", refused,
       worldAndCopy(eightBytes, eightBytes)},
      {"NoRootCompoundIsRefused", noCompound, "x n 3 Stone 5 yes x", refused,
       worldAndCopy(noCompound, noCompound)},
      {"GzipWithACompoundByteIsRefused", gzipLikeAWorld, "x y Health 30 x", refused,
       worldAndCopy(gzipLikeAWorld, gzipLikeAWorld)},
      {"NineBytesAreAWorld", nineBytes, "x", upToMenu(nothingFound(nineBytes.size())) + kInputEnded,
       worldAndCopy(nineBytes, nineBytes)},
      // A header that disagrees with the file is told, and the edit goes on as usual.
      {"HeaderGivesOneByteMore", oneMore, "x y Health 30 x",
       upToMenuWarned(oneMore, warning + std::to_string(after + 1) + rest) + kSettingQuestion +
           kHealthQuestion + kHealthDone,
       worldAndCopy(
           withLengthField(makeSampleWorld({.health = 30}), static_cast<std::uint32_t>(after + 1)),
           oneMore)},
      {"HeaderGivesOneByteLess", oneLess, "x",
       upToMenuWarned(oneLess, warning + std::to_string(after - 1) + rest) + kInputEnded,
       worldAndCopy(oneLess, oneLess)},
  };
}

std::vector<Dialogue> earlierCopyDialogues() {
  const Bytes world = makeSampleWorld({});
  const Bytes before = makeSampleWorld({.health = 7});
  const Bytes healthier = makeSampleWorld({.health = 30});
  const std::string edit = "x y Health 30 x";
  const std::string edited =
      upToMenu(linesOf(world)) + kSettingQuestion + kHealthQuestion + kHealthDone;
  auto withKept = [&](const std::string& message) {
    std::string output = edited;
    return output.insert(output.find(kLoading) + kLoading.size(), message);
  };
  const Bytes other = toBytes("another file of the player's");
  // A world whose slot listing is one line.
  const Bytes oneSlot = makeSampleWorld({.inventory = {{9, 1, 5}}});
  std::string refusedSlot = upToMenu(linesOf(oneSlot)) + "Slot 0 has Stone\n" + kSlotQuestion +
                            "You can't have more than 36 slots! \n" + kContinue;
  refusedSlot.insert(refusedSlot.find(kLoading) + kLoading.size(), kept(1));
  std::vector<Dialogue> dialogues = {
      {"AnEarlierWorldIsKeptAsCopyOne",
       world,
       edit,
       withKept(kept(1)),
       {{"level.dat", healthier}, {"level.dat.copy", world}, {"level.dat.copy.1", before}},
       {},
       {},
       {{"level.dat.copy", before}}},
      // The numbers go on from the highest one in the folder, gaps and all.
      {"TheNextNumberIsOneAboveTheHighest",
       world,
       edit,
       withKept(kept(4)),
       {{"level.dat", healthier},
        {"level.dat.copy", world},
        {"level.dat.copy.1", other},
        {"level.dat.copy.3", other},
        {"level.dat.copy.4", before},
        {"level.dat.copy.03", other},
        {"level.dat.copy.x", other}},
       {},
       {},
       {{"level.dat.copy", before},
        {"level.dat.copy.1", other},
        {"level.dat.copy.3", other},
        {"level.dat.copy.03", other},
        {"level.dat.copy.x", other}}},
      // Numbers are compared as numbers: 10 is above 9.
      {"TenIsAboveNine",
       world,
       edit,
       withKept(kept(11)),
       {{"level.dat", healthier},
        {"level.dat.copy", world},
        {"level.dat.copy.9", other},
        {"level.dat.copy.10", other},
        {"level.dat.copy.11", before}},
       {},
       {},
       {{"level.dat.copy", before}, {"level.dat.copy.9", other}, {"level.dat.copy.10", other}}},
      // However long the highest number is, the next one is one above it, never a name taken.
      {"AHugeNumberGoesOnByOne",
       world,
       edit,
       withKept("Your earlier level.dat.copy is kept as level.dat.copy.100000000000000000000. \n"),
       {{"level.dat", healthier},
        {"level.dat.copy", world},
        {"level.dat.copy.99999999999999999999", other},
        {"level.dat.copy.100000000000000000000", before}},
       {},
       {},
       {{"level.dat.copy", before}, {"level.dat.copy.99999999999999999999", other}}},
      {"ACopyEqualToTheWorldIsReplaced",
       world,
       edit,
       edited,
       {{"level.dat", healthier}, {"level.dat.copy", world}},
       {},
       {},
       {{"level.dat.copy", world}}},
      {"AnEmptyCopyIsReplaced",
       world,
       edit,
       edited,
       {{"level.dat", healthier}, {"level.dat.copy", world}},
       {},
       {},
       {{"level.dat.copy", {}}}},
      // A refusal removes only the copy this run made; the earlier world stays.
      {"ARefusalKeepsTheEarlierWorld",
       oneSlot,
       "x n 37 x",
       refusedSlot,
       {{"level.dat", oneSlot}, {"level.dat.copy.1", before}},
       {},
       {},
       {{"level.dat.copy", before}}},
      // Without level.dat nothing is renamed: the copy may be the only backup left.
      {"AMissingWorldRenamesNothing",
       std::nullopt,
       "x",
       kStartScreen + kLoading + kMissingWorld,
       {{"level.dat.copy", before}},
       {},
       {},
       {{"level.dat.copy", before}}},
  };
  return dialogues;
}
