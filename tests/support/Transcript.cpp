#include "Transcript.h"

namespace transcript {

const std::string kStartScreen =
    " _____________________________________\n"
    "|                                     |\n"
    "|                                     |\n"
    "|            ZORV Inventory           |\n"
    "|                Editor               |\n"
    "|                  By                 |\n"
    "|                Velqorn              |\n"
    "|                                     |\n"
    "|                                     |\n"
    "|_____________________________________|\n"
    "\n"
    "Hello ZORV fan! \n"
    "You will need to follow some directions before you begin \n"
    "First, put your level.dat in the same folder you used \n"
    "to start this program \n"
    "Press any key then enter when you do that \n";

const std::string kLoading = "Okay, good!  LOADING! \n";

const std::string kMenuQuestion = "Would you like to change these settings? Type y or n \n";

const std::string kSettingQuestion =
    "What setting would you like to change? \n"
    "Type Health or Gamemode \n";

const std::string kMissingWorld =
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n"
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n";

const std::string kContinue = "Press any key then enter to continue \n";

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
