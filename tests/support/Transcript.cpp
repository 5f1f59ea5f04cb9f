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

std::string upToMenu(const SummaryLines& lines) {
  return kStartScreen + kLoading + summary(lines) + kMenuQuestion;
}

}  // namespace transcript
