#pragma once

#include <string_view>

// The tag names the tool looks for in the world file, byte for byte.
namespace tags {

inline constexpr std::string_view kGameType = "GameType";
inline constexpr std::string_view kLevelName = "LevelName";
inline constexpr std::string_view kHealth = "Health";
inline constexpr std::string_view kSpawn = "Spawn";
inline constexpr std::string_view kSlot = "Slot";
inline constexpr std::string_view kCount = "Count";
inline constexpr std::string_view kId = "id";

}  // namespace tags
