#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "player/DatabasePlayer.h"

class Console;

// With more than one player in the world's database, lists them (a number, the key, the health
// and the game mode of each) and asks which one to edit. The index of the one typed, or nothing
// when the answer is not one of the numbers (the refusal and its pause are shown then).
std::optional<std::size_t> choosePlayer(Console& console,
                                        const std::vector<PlayerCandidate>& players);

// A player's game mode in words: "Survival", "Creative", "the world's game mode" (5), or what
// the record holds otherwise.
std::string gameModeWords(const std::optional<std::int32_t>& mode);
