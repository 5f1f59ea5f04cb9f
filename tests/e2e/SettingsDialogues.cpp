/*
 * Builds the dialogues in which the user answers y at the menu and then edits the health or the
 * game mode. Each one pairs a starting world and the typed input with the exact transcript and the
 * files expected afterwards, and a few add a file-size limit that makes a write fail. The expected
 * world comes from the same builder as the starting one with just the edited value changed, so a
 * stray change to another byte shows up as a difference. A refused or unfinished edit expects the
 * starting bytes in both the world and its copy.
 */
#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "TagBuilder.h"
#include "Transcript.h"

using namespace transcript;
using namespace std::string_literals;

namespace {

// The options must be the ones the world was built with, or the name and game type lines will not
// match it. The health line keeps its default, so a world with another health needs its own
// SummaryLines.
SummaryLines linesFor(const Bytes& world, const SampleWorldOptions& options = {}) {
  SummaryLines lines;
  lines.levelName = options.levelName;
  lines.size = std::to_string(world.size());
  lines.gameType = options.gameType == 1
                       ? "Creative WARNING! YOU CAN'T INVENTORY EDIT IN CREATIVE! \n"
                       : "Survival \n";
  return lines;
}

// Everything up to the setting question, for a run that answers y.
std::string upToSetting(const Bytes& world, const SampleWorldOptions& options = {}) {
  return upToMenu(linesFor(world, options)) + kSettingQuestion;
}

// Differs from the default sample world in health alone, counted in half hearts: 30 means 15
// hearts.
Bytes withHealth(int halfHearts) {
  return makeSampleWorld({.health = halfHearts});
}

}  // namespace

std::vector<Dialogue> healthDialogues() {
  const Bytes world = makeSampleWorld({});
  const std::string start = upToSetting(world);
  // Both ends of the range are pinned: 0 and 255 are written, -1 and 256 are refused. The
  // fourteen-digit answer does not fit in 32 bits and must still get the "too many" refusal, not
  // wrap round to an accepted number. Input may run out at the last pause, after the edit is done,
  // but not at the health question.
  std::vector<Dialogue> dialogues = {
      {"HealthIsRewritten", world, "x\ny\nHealth\n30\nx\n", start + kHealthQuestion + kHealthDone,
       worldAndCopy(withHealth(30), world)},
      // As typed on Windows, with Ctrl-Z for the pauses; 26 half hearts is a Ctrl-Z byte too.
      {"CrLfLineEndsAndCtrlZAreJustBytes", world, "\x1a\r\ny\r\nHealth\r\n26\r\n\x1a\r\n",
       start + kHealthQuestion + kHealthDone, worldAndCopy(withHealth(26), world)},
      {"AnswersOnOneLineAnswerSeveralQuestions", world, "go y Health 255 done\n",
       start + kHealthQuestion + kHealthDone, worldAndCopy(withHealth(255), world)},
      {"HealthZeroIsAccepted", world, "x y Health 0 x", start + kHealthQuestion + kHealthDone,
       worldAndCopy(withHealth(0), world)},
      {"TheLastPauseEndsWithTheInput", world, "x y Health 7", start + kHealthQuestion + kHealthDone,
       worldAndCopy(withHealth(7), world)},
      {"HealthAbove255IsRefused", world, "x y Health 256 x",
       start + kHealthQuestion + "That is too many half hearts! Max is 255! \n" + kContinue,
       worldAndCopy(world, world)},
      {"HugeHealthIsRefused", world, "x y Health 99999999999999 x",
       start + kHealthQuestion + "That is too many half hearts! Max is 255! \n" + kContinue,
       worldAndCopy(world, world)},
      {"NegativeHealthIsRefused", world, "x y Health -1 x",
       start + kHealthQuestion + "You can't have less than 0 half hearts! \n" + kContinue,
       worldAndCopy(world, world)},
      {"TextForHealthEndsTheRun", world, "x y Health lots x", start + kHealthQuestion + kNotANumber,
       worldAndCopy(world, world)},
      {"NoHealthAnswerEndsTheRun", world, "x y Health", start + kHealthQuestion + kInputEnded,
       worldAndCopy(world, world)},
  };
  {
    // Every whole Health is rewritten in its own width, a short and a byte here; the name in a
    // text value and inside a longer name is not a tag. Nothing else changes.
    const auto worldWith = [](int health, int horseHealth) {
      // The decoys each contain the bytes of "Health": in Sign they are even followed by 0x14,
      // which is 20, the starting health. A plain search for the word would damage Sign or
      // MaxHealth.
      return worldFileOf(TagBuilder()
                             .intTag("GameType", 0)
                             .stringTag("LevelName", "Hi")
                             .shortTag("Health", health)
                             .stringTag("Sign", "MyHealth\x14!")
                             .shortTag("MaxHealth", 20)
                             .compoundTag("Horse")
                             .byteTag("Health", horseHealth)
                             .end());
    };
    // The two values start out different, so the summary shows which one it was taken from.
    const Bytes twice = worldWith(20, 14);
    SummaryLines lines = nothingFound(twice.size());
    lines.levelName = "Hi";
    lines.gameType = "Survival \n";
    // 20 half hearts from the first Health; the horse's 14 would read as 7.
    lines.health = "10 Hearts";
    // Both values become 40, the short still in two bytes and the horse's in one, so the file
    // keeps its length.
    dialogues.push_back({"EveryWholeHealthIsRewrittenInItsWidth", twice, "x y Health 40 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion + kHealthDone,
                         worldAndCopy(worldWith(40, 40), twice)});
  }
  {
    // A health above a byte's 255, as a short holds it, is shown whole and replaced whole.
    const auto worldWith = [](int health) {
      return worldFileOf(TagBuilder().stringTag("LevelName", "Hi").shortTag("Health", health));
    };
    // 300 is 0x012C. Replacing just its low byte with 30 (0x1E) would leave 0x011E, a health of
    // 286. The limit of 255 applies to the typed answer, not to what the world already holds.
    const Bytes strong = worldWith(300);
    SummaryLines lines = nothingFound(strong.size());
    lines.levelName = "Hi";
    // 300 / 2; the low byte alone, 44, would show as 22.
    lines.health = "150 Hearts";
    dialogues.push_back({"HealthAboveAByteIsReplacedWhole", strong, "x y Health 30 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion + kHealthDone,
                         worldAndCopy(worldWith(30), strong)});
  }
  {
    // Hearts and MaxHealth are near misses: neither may be taken for the missing tag.
    const Bytes noHealth = worldFileOf(TagBuilder()
                                           .intTag("GameType", 0)
                                           .stringTag("LevelName", "Hi")
                                           .shortTag("Hearts", 20)
                                           .shortTag("MaxHealth", 20));
    SummaryLines lines = nothingFound(noHealth.size());
    lines.levelName = "Hi";
    lines.gameType = "Survival \n";
    // The health question still comes before the report that there is nothing to edit.
    dialogues.push_back({"WorldWithoutHealthIsLeftAlone", noHealth, "x y Health 40 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion + kNoHealth,
                         worldAndCopy(noHealth, noHealth)});
  }
  {
    // The working file is two bytes longer than the world (the short value after a final
    // tag is written whole), so a file-size limit of the world's size lets the start copy
    // through and stops the edit's own write.
    const Bytes endsWithTag = cutWorldFileOf(TagBuilder()
                                                 .intTag("GameType", 0)
                                                 .stringTag("LevelName", "Hi")
                                                 .head(TagBuilder::kShort, "Health"));
    // The size shown is that of the world as found, without the two added bytes. The health line
    // stays as for a world without one, because the tag ends before its value.
    SummaryLines lines = nothingFound(endsWithTag.size());
    lines.levelName = "Hi";
    lines.gameType = "Survival \n";
    dialogues.push_back({"AFailedWriteChangesNothing",
                         endsWithTag,
                         "x y Health 40 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion +
                             "Could not write levelhealth.dat: " + fileSizeLimitReason() + " \n" +
                             kNothingChanged,
                         worldAndCopy(endsWithTag, endsWithTag),
                         {.fileSizeLimit = endsWithTag.size()}});
  }
  return dialogues;
}

std::vector<Dialogue> gameModeDialogues() {
  // Kept by name because the world and its expected summary must come from the same options. The
  // level name differs from the default, so the switch to survival also shows that the name is
  // kept.
  const SampleWorldOptions creativeOptions{.levelName = "Sky", .gameType = 1};
  const Bytes survival = makeSampleWorld({});
  const Bytes creative = makeSampleWorld(creativeOptions);
  // The edit is tried in both directions, each expected world being built with the other game
  // type. In the last dialogue the limit of 1000 bytes stops the copy made at the start, so the
  // transcript ends before the summary and the typed answers are never asked for.
  return {
      {"CreativeIsWritten", survival, "x y Gamemode creative x",
       upToSetting(survival) + kGameModeQuestion + kGameModeDone,
       worldAndCopy(makeSampleWorld({.gameType = 1}), survival)},
      {"SurvivalIsWritten", creative, "x y Gamemode survival x",
       upToSetting(creative, creativeOptions) + kGameModeQuestion + kGameModeDone,
       worldAndCopy(makeSampleWorld({.levelName = "Sky"}), creative)},
      // Only the two answers asked for: a capital or a typo changes nothing.
      {"CapitalCreativeIsRefused", survival, "x y Gamemode Creative x",
       upToSetting(survival) + kGameModeQuestion + kNotAGameMode, worldAndCopy(survival, survival)},
      {"TypoIsRefused", creative, "x y Gamemode survivl x",
       upToSetting(creative, creativeOptions) + kGameModeQuestion + kNotAGameMode,
       worldAndCopy(creative, creative)},
      {"NoGameModeAnswerEndsTheRun", creative, "x y Gamemode",
       upToSetting(creative, creativeOptions) + kGameModeQuestion + kInputEnded,
       worldAndCopy(creative, creative)},
      {"NoSettingAnswerEndsTheRun", creative, "x y",
       upToSetting(creative, creativeOptions) + kInputEnded, worldAndCopy(creative, creative)},
      {"StartCopyThatCannotBeWrittenEndsTheRun",
       survival,
       "x y Gamemode creative x",
       kStartScreen + kLoading + "Could not write level.dat.copy: " + fileSizeLimitReason() +
           " \n"
           "level.dat was not changed. \n",
       // What was written of the copy goes: the start of a world is no way back.
       {{"level.dat", survival}},
       {.fileSizeLimit = 1000}},
  };
}
