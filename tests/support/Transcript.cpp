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

const std::string kInputEnded = "No more input! level.dat was not changed. \n";
const std::string kNotANumber = "That is not a number! level.dat was not changed. \n";

const std::string kHealthQuestion =
    "Enter how many half hearts do you want? Max is 255\n"
    "\n"
    "Example: 20 half hearts = 10 full hearts \n";

const std::string kHealthDone =
    "DONE! \n"
    "Now close this program and re-open it to inventory edit! \n"
    "Press any key to close the program \n"
    "Press any key then enter to continue \n";

const std::string kGameModeQuestion =
    "What would you like to change it to? Type creative or survival \n";

const std::string kGameModeDone =
    "DONE! \n"
    "Now take the level.dat and replace it with the old one! \n"
    "If you switched from creative to survival, folow these instructions \n"
    "Replace the level.dat in this folder with your old one \n"
    "Go into ZORV and load your level once \n"
    "Then take the new level.dat from iExplorer or iFunbox and \n"
    "Put it in this folder. You can now inventory edit! \n"
    "Press any key then enter to continue \n";

const std::string kSlotQuestion =
    "What slot number would you like to change? look above for slot numbers \n";
const std::string kNameQuestion = "What do you want to change it to? (Enter block/item name) \n";
const std::string kCountQuestion = "How much of it do you want? (1-255) \n";
const std::string kDoneQuestion = "Are you done? Answer yes or no \n";

const std::string kInventoryDone =
    "DONE! \n"
    "Now, AFTER you close this program! \n"
    "Take the 'level.dat' file and replace it with your old one \n"
    "Press any key then enter to continue \n";

const std::string kNothingChanged =
    "Nothing was changed: level.dat is as it was. \n"
    "Press any key then enter to continue \n";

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
