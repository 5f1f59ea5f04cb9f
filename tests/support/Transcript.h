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
