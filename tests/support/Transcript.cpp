/*
 * Builds the variable parts of the expected output and joins them with the fixed texts, so a test
 * can compare a whole screen. The text must match to the byte, including the spaces before line
 * breaks.
 */
#include "Transcript.h"

namespace transcript {

std::string summary(const SummaryLines& lines) {
  return "The level.dat has been opened correctly! \n\n"
         "Level name ==> " +
         lines.levelName +
         "\n\n"
         "The level.dat size is ==> " +
         lines.size +
         " bytes \n\n"
         "Gametype ==> " +
         lines.gameType +
         "\n"
         "Health ==> " +
         lines.health +
         "\n\n"
         "Spawn ==> " +
         lines.spawn + "\n\n";
}

std::string couldNot(const std::string& verb, const std::string& file, const std::string& reason) {
  return "Could not " + verb + " " + file + ": " + reason + " \n";
}

SummaryLines nothingFound(std::size_t size) {
  SummaryLines lines;
  lines.levelName = "";
  lines.size = std::to_string(size);
  // Carries its own line break: summary adds one more, which leaves a blank line before Health.
  lines.gameType = "not found \n";
  lines.health = "not found";
  lines.spawn = "X not found Y not found Z not found";
  return lines;
}

std::string upToMenu(const SummaryLines& lines) {
  return kStartScreen + kLoading + summary(lines) + kMenuQuestion;
}

std::string upToMenuOfSize(std::size_t size) {
  SummaryLines lines;
  // The other fields keep their defaults from SummaryLines.
  lines.size = std::to_string(size);
  return upToMenu(lines);
}

}  // namespace transcript
