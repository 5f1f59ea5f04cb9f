#pragma once

#include <cstddef>
#include <string>

// The tool's fixed texts as a user sees them, written out here independently of the tool's
// code so that the end-to-end tests check every byte of what it prints.
namespace transcript {

inline const std::string kStartScreen =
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
    "Press any key then enter when you do that \n";  // banner, greeting and the first pause's
                                                     // prompt
inline const std::string kLoading = "Okay, good!  LOADING! \n";
inline const std::string kMenuQuestion = "Would you like to change these settings? Type y or n \n";
inline const std::string kSettingQuestion =
    "What setting would you like to change? \n"
    "Type Health or Gamemode \n";
inline const std::string kMissingWorld =
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n"
    "There was an error! \n"
    "Are you useing a level.dat? \n"
    "If so, contact your developer \n";  // the error block, twice
// After the summary of a level.dat of today's layout with no database beside it.
inline const std::string kCopyTheFolder =
    "This world keeps its player in the folder db beside level.dat, which is not here: copy the "
    "world's whole folder and start this tool in it. \n";
inline const std::string kContinue = "Press any key then enter to continue \n";

inline const std::string kInputEnded = "No more input! level.dat was not changed. \n";
inline const std::string kNotANumber = "That is not a number! level.dat was not changed. \n";

// The health editor's and the game mode editor's closing texts.
inline const std::string kHealthQuestion =
    "Enter how many half hearts do you want? Max is 255\n"
    "\n"
    "Example: 20 half hearts = 10 full hearts \n";
inline const std::string kHealthDone =
    "DONE! \n"
    "Now close this program and re-open it to inventory edit! \n"
    "Press any key to close the program \n"
    "Press any key then enter to continue \n";  // up to and including the last pause's prompt
inline const std::string kGameModeQuestion =
    "What would you like to change it to? Type creative or survival \n";
inline const std::string kGameModeDone =
    "DONE! \n"
    "Now take the level.dat and replace it with the old one! \n"
    "If you switched from creative to survival, folow these instructions \n"
    "Replace the level.dat in this folder with your old one \n"
    "Go into ZORV and load your level once \n"
    "Then take the new level.dat from iExplorer or iFunbox and \n"
    "Put it in this folder. You can now inventory edit! \n"
    "Press any key then enter to continue \n";
// The DONE! blocks of an edit of a player in the world's database: the line that says how the
// world goes back comes before the pause.
inline const std::string kCopyBack =
    "Copy the world's whole folder back to your device: level.dat and the new files in db. \n";
inline const std::string kHealthDoneInDatabase =
    kHealthDone.substr(0, kHealthDone.size() - kContinue.size()) + kCopyBack + kContinue;
inline const std::string kGameModeDoneInDatabase =
    kGameModeDone.substr(0, kGameModeDone.size() - kContinue.size()) + kCopyBack + kContinue;

// The inventory editor's questions, each with what is printed before it.
inline const std::string kSlotQuestion =
    "What slot number would you like to change? look above for slot numbers \n";
inline const std::string kNameQuestion =
    "What do you want to change it to? (Enter block/item name) \n";
inline const std::string kCountQuestion = "How much of it do you want? (1-255) \n";
inline const std::string kDoneQuestion = "Are you done? Answer yes or no \n";
inline const std::string kInventoryDone =
    "DONE! \n"
    "Now, AFTER you close this program! \n"
    "Take the 'level.dat' file and replace it with your old one \n"
    "Press any key then enter to continue \n";  // up to and including the pause's prompt

// What an edit that finds nothing to change says instead of "DONE!", and its pause's prompt.
inline const std::string kNoHealth =
    "level.dat has no Health value, so nothing was changed. \n"
    "Press any key then enter to continue \n";
inline const std::string kNoGameType =
    "level.dat has no GameType value, so nothing was changed. \n"
    "Press any key then enter to continue \n";
inline const std::string kNoChosenSlot =
    "level.dat has no entry for the chosen slots, so nothing was changed. \n"
    "Press any key then enter to continue \n";

// What a run says of a level.dat that is no world (too short, gzip, no root compound), and the
// pause's prompt after it.
inline const std::string kNotAWorld =
    "level.dat is not a world file this tool can read, so nothing was changed. \n"
    "Press any key then enter to continue \n";
// What the game mode editor says of an answer that is neither mode, and the pause's prompt.
inline const std::string kNotAGameMode =
    "That is not creative or survival, so nothing was changed. \n"
    "Press any key then enter to continue \n";

// What a second run says when another one is using the folder.
inline const std::string kFolderInUse =
    "Another run of this tool is using this folder, so nothing was changed. \n";

// What the tool says when one of its files fails it: verb is open, create, read, write or
// replace, and reason the system's text for the error.
std::string couldNot(const std::string& verb, const std::string& file, const std::string& reason);

// What a run says after its "Could not ..." line when it could not even make the start copy.
inline const std::string kStartCopyFailed = "level.dat was not changed. \n";

// Every finished edit's closing text starts so.
inline const std::string kDone = "DONE! \n";

// What a failed edit says after its "Could not ..." line.
inline const std::string kNothingChanged =
    "Nothing was changed: level.dat is as it was. \n"
    "Press any key then enter to continue \n";

struct SummaryLines {
  std::string levelName = "My World";
  std::string size;
  std::string gameType = "Survival \n";
  std::string health = "10 Hearts";
  std::string spawn = "X 128 Y 64 Z 130";
};
std::string summary(const SummaryLines& lines);

// The summary of a world of `size` bytes in which none of the fields is found.
SummaryLines nothingFound(std::size_t size);

// Start screen, loading line, summary and menu question: what every run with a world shows.
std::string upToMenu(const SummaryLines& lines);
// The same for a world of `size` bytes with the sample world's fields as they are by default.
std::string upToMenuOfSize(std::size_t size);

}  // namespace transcript
