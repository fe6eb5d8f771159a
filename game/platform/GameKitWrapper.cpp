/*
 * Passes each call on to the shared GameKitHelper. The wrapper has no fields, so the free
 * functions can make a temporary one for each call; what must last between calls is kept in the
 * helper.
 */
#include "game/platform/GameKitWrapper.h"

#include "ember/base/Log.h"
#include "game/platform/GameKitHelper.h"

GameKitWrapper::GameKitWrapper()
{
    // Called for its effect alone: the first call creates the helper, which reads the achievement
    // cache.
    GameKitHelper::sharedGameKitHelper();
}

void GameKitWrapper::authenticateLocalPlayer()
{
    GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
}

void GameKitWrapper::submitScore(std::int64_t score, const std::string& category)
{
    GameKitHelper::sharedGameKitHelper()->submitScore(score, category);
}

void GameKitWrapper::reportAchievement(const std::string& identifier, float percent,
                                       bool showCompletionBanner)
{
    GameKitHelper::sharedGameKitHelper()->reportAchievementWithID(identifier, percent, showCompletionBanner);
}

void GameKitWrapper::showLeaderboard()
{
    GameKitHelper::sharedGameKitHelper()->showLeaderboard();
}

void GameKitWrapper::showAchievements()
{
    GameKitHelper::sharedGameKitHelper()->showAchievements();
}

void reportScore(const std::string& identifier, std::int64_t score)
{
    // The two arguments change places here: submitScore takes the score first.
    GameKitWrapper().submitScore(score, identifier);
}

void unlockAchievement(const std::string& identifier)
{
    GameKitWrapper().reportAchievement(identifier, 100.0f, true);
}

void reportAchievementProgress(const std::string& identifier, std::int32_t current, std::int32_t maximum)
{
    // Also keeps the division below from dividing by zero.
    if (maximum <= 0) {
        ember::log("achievement %s: progress %d of %d is not reported", identifier.c_str(), current, maximum);
        return;
    }
    // Both numbers are converted before the division: 3 of 4 gives 75, where an integer division
    // would give 0.
    GameKitWrapper().reportAchievement(
        identifier, static_cast<float>(current) / static_cast<float>(maximum) * 100.0f, true);
}

void showAchievements()
{
    GameKitWrapper().showAchievements();
}

void showLeaderboard()
{
    GameKitWrapper().showLeaderboard();
}
