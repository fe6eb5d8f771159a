// The game's achievements and leaderboard on the game service. Their
// identifiers are the application identifier (a setting), a full stop and
// the name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kSettingApplicationId = "applicationId";
inline constexpr const char* kDefaultApplicationId = "org.ostrevan.game";

// In the order the achievement list shows them.
inline constexpr std::array<std::string_view, 9> kAchievementNames
    = {"firstClassChange",    "firstHireUnit", "firstDungeonClear", "firstDefeat", "liberation",
       "destroyMeteorDragon", "allAliveClear", "level9999",         "openAllClass"};
// The text ids of their names as the player reads them, in the same order.
inline constexpr std::int32_t kAchievementTitleTexts = 30410;
// The deepest wave reached in the endless region.
inline constexpr std::string_view kDeepWaveLeaderboard = "deepDarkWave";
inline constexpr std::int32_t kDeepWaveLeaderboardTitle = 30419;

// The service's identifier of an achievement or leaderboard name.
std::string gameServiceIdentifier(std::string_view name);
