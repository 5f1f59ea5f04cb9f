#include <vector>

#include "Dialogue.h"
#include "DialogueTables.h"
#include "SampleWorld.h"
#include "Transcript.h"

using namespace transcript;
using namespace std::string_literals;

namespace {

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

Bytes withHealth(int halfHearts) {
  return makeSampleWorld({.health = halfHearts});
}

}  // namespace

std::vector<Dialogue> healthDialogues() {
  const Bytes world = makeSampleWorld({});
  const std::string start = upToSetting(world);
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
    // Health twice, once inside a text value: both are rewritten; nothing else changes.
    const Bytes twice = toBytes("GameType\x00LevelName\x02\x00Hi\x03Health\x14\x00 MyHealth\x09!"s);
    SummaryLines lines = nothingFound(twice.size());
    lines.levelName = "Hi";
    lines.gameType = "Survival \n";
    lines.health = "10 Hearts";
    const Bytes edited =
        toBytes("GameType\x00LevelName\x02\x00Hi\x03Health\x28\x00 MyHealth\x28!"s);
    dialogues.push_back({"EveryHealthIsRewritten", twice, "x y Health 40 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion + kHealthDone,
                         worldAndCopy(edited, twice)});
  }
  {
    const Bytes noHealth = toBytes("GameType\x00LevelName\x02\x00Hi\x03Hearts\x14\x00"s);
    SummaryLines lines = nothingFound(noHealth.size());
    lines.levelName = "Hi";
    lines.gameType = "Survival \n";
    dialogues.push_back({"WorldWithoutHealthIsLeftAlone", noHealth, "x y Health 40 x",
                         upToMenu(lines) + kSettingQuestion + kHealthQuestion + kNoHealth,
                         worldAndCopy(noHealth, noHealth)});
  }
  {
    // The working file is one byte longer than the world (a new value byte after a final
    // tag), so a file-size limit of the world's size lets the start copy through and stops
    // the edit's own write.
    const Bytes endsWithTag = toBytes("GameType\x00LevelName\x02\x00Hi\x03Health"s);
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
  const SampleWorldOptions creativeOptions{.levelName = "Sky", .gameType = 1};
  const Bytes survival = makeSampleWorld({});
  const Bytes creative = makeSampleWorld(creativeOptions);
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
