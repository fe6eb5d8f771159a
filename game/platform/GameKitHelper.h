// The game's client of the game service (LocalGameService.h): logs the local
// player in, keeps the player's achievement states, caches reports the
// service did not take (AchievementCache.h) and sends them again after the
// next login, and shows the service's views (GameServiceViews.h). A report
// never lowers or repeats a known state. Errors are logged, never shown.
// One instance, made on first use; main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "game/platform/AchievementCache.h"
#include "game/platform/GameServiceViews.h"

class GameKitHelper
{
public:
    // Made on the first call (which reads the cache), kept for the run.
    static GameKitHelper* sharedGameKitHelper();
    // Deletes the instance; the next call makes a new one. Tests only.
    static void destroyInstance();

    GameKitHelper(const GameKitHelper&) = delete;
    GameKitHelper& operator=(const GameKitHelper&) = delete;

    // Always on a desktop: the local service needs no account.
    bool isGameCenterAvailable() const { return true; }
    // The last report's error ("" when it went through).
    const std::string& lastError() const { return _lastError; }

    // The login, which succeeds at once: the cached reports go out again,
    // then the player's achievements are loaded.
    void authenticateLocalPlayer();
    // Replaces the known achievement states with the service's.
    void loadAchievements();
    // Sends the per cent unless the known state is already as high (before
    // the first load every state counts as 0). A report the service does
    // not take is cached.
    void reportAchievementWithID(const std::string& identifier, float percent, bool showCompletionBanner);
    // Sends every cached report again; each one taken leaves the cache.
    void reportCachedAchievements();
    // A failed score report is only logged.
    void submitScore(std::int64_t score, const std::string& category);
    void showLeaderboard();
    void showAchievements();

    // The achievements and best score the views list: the service's record
    // with the cached reports counted in.
    GameServiceSummary summary() const;
    // The known states; none before the first load.
    const std::optional<std::map<std::string, float>>& achievements() const { return _achievements; }
    const AchievementCache& cachedAchievements() const { return _cachedAchievements; }

private:
    GameKitHelper();

    void setLastError(std::string error);
    void cacheAchievement(const std::string& identifier, CachedAchievement report);
    void uncacheAchievement(const std::string& identifier);
    void show(GameServiceView view) const;

    std::optional<std::map<std::string, float>> _achievements;
    AchievementCache _cachedAchievements;
    std::string _lastError;
};
