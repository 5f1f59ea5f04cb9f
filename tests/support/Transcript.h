#pragma once

#include <string>

// The tool's fixed texts as a user sees them, written out here independently of the tool's
// code so that the end-to-end tests check every byte of what it prints.
namespace transcript {

extern const std::string kStartScreen;  // banner, greeting and the first pause's prompt
extern const std::string kLoading;
extern const std::string kMenuQuestion;
extern const std::string kSettingQuestion;
extern const std::string kMissingWorld;  // the error block, twice
extern const std::string kContinue;

extern const std::string kInputEnded;
extern const std::string kNotANumber;

// The health editor's and the game mode editor's closing texts.
extern const std::string kHealthQuestion;
extern const std::string kHealthDone;  // up to and including the last pause's prompt
extern const std::string kGameModeQuestion;
extern const std::string kGameModeDone;

// The inventory editor's questions, each with what is printed before it.
extern const std::string kSlotQuestion;
extern const std::string kNameQuestion;
extern const std::string kCountQuestion;
extern const std::string kDoneQuestion;
extern const std::string kInventoryDone;  // up to and including the pause's prompt

// What a failed edit says after its "Could not ..." line.
extern const std::string kNothingChanged;

struct SummaryLines {
  std::string levelName = "My World";
  std::string size;
  std::string gameType = "Survival \n";
  std::string health = "10 Hearts";
  std::string spawn = "X 128 Y 64 Z 130";
};
std::string summary(const SummaryLines& lines);

// Start screen, loading line, summary and menu question: what every run with a world shows.
std::string upToMenu(const SummaryLines& lines);

}  // namespace transcript
