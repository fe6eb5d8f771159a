// What the game's code calls to reach the game service: a small facade over
// GameKitHelper, made on the stack for each call, and the free functions
// below. Identifiers are whole (gameServiceIdentifier in
// GameServiceNames.h). Main thread only.
#pragma once

#include <cstdint>
#include <string>

class GameKitWrapper
{
public:
    // Makes sure the helper exists.
    GameKitWrapper();

    void authenticateLocalPlayer();
    void submitScore(std::int64_t score, const std::string& category);
    void reportAchievement(const std::string& identifier, float percent, bool showCompletionBanner);
    void showLeaderboard();
    void showAchievements();
};

void reportScore(const std::string& identifier, std::int64_t score);
// The achievement at 100 per cent, with the completion banner.
void unlockAchievement(const std::string& identifier);
// current / maximum x 100 per cent (single precision), with the banner; a
// maximum of 0 or less reports nothing.
void reportAchievementProgress(const std::string& identifier, std::int32_t current, std::int32_t maximum);
void showAchievements();
void showLeaderboard();
