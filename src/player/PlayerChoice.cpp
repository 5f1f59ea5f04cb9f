/*
 * Lists the candidates under numbers from 1 and turns the typed number into an index from 0. An
 * unreadable player keeps its number and can be chosen too, so the caller has to check its record
 * before building a DatabasePlayer from it.
 */
#include "player/PlayerChoice.h"

#include <string>

#include "console/Console.h"
#include "console/Printable.h"

namespace {

constexpr std::int32_t kWorldsGameMode = 5;

void printCandidate(Console& console, std::size_t number, const PlayerCandidate& player) {
  console.printNumber(static_cast<long long>(number));
  console.print(" ==> ");
  // A key is the world's bytes.
  console.print(printable(player.key));
  console.print(", ");
  if (!player.record.ok()) {
    console.print("a record this tool can't read \n");
    return;
  }
  // Health is stored in half hearts: 20 is shown as 10 hearts.
  if (std::optional<float> health = player.record.value().health()) {
    console.printHearts(*health / 2.0f);
    console.print(" Hearts, ");
  } else {
    console.print("health not found, ");
  }
  console.print(gameModeWords(player.record.value().playerGameMode()));
  console.print(" \n");
}

}  // namespace

// Unknown modes keep their number: 2 gives "game mode 2".
std::string gameModeWords(const std::optional<std::int32_t>& mode) {
  if (!mode) {
    return "game mode not found";
  }
  switch (*mode) {
    case 0:
      return "Survival";
    case 1:
      return "Creative";
    case kWorldsGameMode:
      return "the world's game mode";
    default:
      return "game mode " + std::to_string(*mode);
  }
}

std::optional<std::size_t> choosePlayer(Console& console,
                                        const std::vector<PlayerCandidate>& players) {
  console.print("This world has more than one player: \n");
  for (std::size_t i = 0; i < players.size(); ++i) {
    printCandidate(console, i + 1, players[i]);
  }
  console.print("Which player do you want to change? Type its number \n");
  const std::string answer = console.readWord();
  for (std::size_t i = 0; i < players.size(); ++i) {
    // Compared as text, so "2" gives index 1, while "02", "2x" or a number too large for any
    // integer type matches nothing and ends in the refusal below.
    if (answer == std::to_string(i + 1)) {
      return i;
    }
  }
  console.print("That is not one of the numbers, so nothing was changed. \n");
  console.pressAnyKeyThenEnter("to continue");
  return std::nullopt;
}
