/*
 * Stands between the game's reports and LocalGameService, with two sets of states: the per cents
 * known for this run and the reports still waiting to be taken. A report is compared with the
 * known state, then sent, and on failure goes into the waiting set and its file. A login sends the
 * waiting set again before it loads the service's states. The views get a summary that merges the
 * service's record with the waiting set.
 */
#include "game/platform/GameKitHelper.h"

#include <algorithm>
#include <memory>

#include "ember/base/Log.h"
#include "game/platform/GameServiceNames.h"
#include "game/platform/LocalGameService.h"

namespace {

// Returns the owning pointer by reference, so that creation and destroyInstance work on the same
// one.
std::unique_ptr<GameKitHelper>& instance()
{
    static std::unique_ptr<GameKitHelper> helper;
    return helper;
}

// One shared slot for the setter and the getter; the host is not owned here.
GameServiceViewHost*& viewHost()
{
    static GameServiceViewHost* host = nullptr;
    return host;
}

} // namespace

void setGameServiceViewHost(GameServiceViewHost* host)
{
    viewHost() = host;
}

GameServiceViewHost* gameServiceViewHost()
{
    return viewHost();
}

GameKitHelper* GameKitHelper::sharedGameKitHelper()
{
    // The constructor is private, so std::make_unique could not call it.
    if (!instance()) instance().reset(new GameKitHelper());
    return instance().get();
}

void GameKitHelper::destroyInstance()
{
    instance().reset();
}

GameKitHelper::GameKitHelper() : _cachedAchievements(readAchievementCache()) {}

void GameKitHelper::authenticateLocalPlayer()
{
    if (!isGameCenterAvailable()) return;
    // The reports go out before the load, so the states loaded next include those the service has
    // just taken.
    reportCachedAchievements();
    loadAchievements();
}

void GameKitHelper::loadAchievements()
{
    if (!isGameCenterAvailable()) return;
    _achievements = LocalGameService::load().achievements;
}

void GameKitHelper::reportAchievementWithID(const std::string& identifier, float percent,
                                            bool showCompletionBanner)
{
    if (!isGameCenterAvailable()) return;
    // Before the first load the state is a fresh 0 that is not kept.
    float fresh = 0;
    // After a load, [] adds an identifier the service does not know yet at 0, so it is compared
    // like any other.
    float& known = _achievements ? (*_achievements)[identifier] : fresh;
    // With 40 known, a report of 40 stops here and one of 60 goes on. A report of 0 is never sent,
    // and NaN stops here too, since any comparison with it is false.
    if (!(known < percent)) return;
    // Raised before the service answers: after a failure the same per cent is not sent again by a
    // repeated report, but waits in the cache.
    known = percent;
    if (LocalGameService::reportAchievement(identifier, percent)) {
        setLastError("");
        return;
    }
    setLastError("the achievement " + identifier
                 + " was not reported; it is sent again after the next login");
    cacheAchievement(identifier, {percent, showCompletionBanner});
}

void GameKitHelper::reportCachedAchievements()
{
    if (!isGameCenterAvailable() || _cachedAchievements.empty()) return;
    // Works on a copy because uncacheAchievement erases from the member map, which would
    // invalidate the loop's position in it.
    const AchievementCache pending = _cachedAchievements;
    for (const auto& [identifier, report] : pending) {
        if (LocalGameService::reportAchievement(identifier, report.percent)) {
            uncacheAchievement(identifier);
        } else {
            setLastError("the cached achievement " + identifier + " was not reported again");
        }
    }
}

void GameKitHelper::submitScore(std::int64_t score, const std::string& category)
{
    if (!isGameCenterAvailable()) return;
    setLastError(LocalGameService::reportScore(category, score)
                     ? ""
                     : "the score of " + category + " was not reported");
}

void GameKitHelper::showLeaderboard()
{
    show(GameServiceView::kLeaderboard);
}

void GameKitHelper::showAchievements()
{
    show(GameServiceView::kAchievements);
}

GameServiceSummary GameKitHelper::summary() const
{
    const GameServiceRecord record = LocalGameService::load();
    GameServiceSummary summary;
    // Goes by the game's list of names, not by the record, so an achievement without any report is
    // still listed, at 0.
    for (const std::string_view name : kAchievementNames) {
        const std::string identifier = gameServiceIdentifier(name);
        float percent = 0;
        if (const auto stored = record.achievements.find(identifier); stored != record.achievements.end()) {
            percent = stored->second;
        }
        if (const auto cached = _cachedAchievements.find(identifier); cached != _cachedAchievements.end()) {
            // With 40 in the service's record and 75 waiting, the view shows 75.
            percent = std::max(percent, cached->second.percent);
        }
        summary.achievements.push_back({std::string(name), percent});
    }
    if (const auto scores = record.topScores.find(gameServiceIdentifier(kDeepWaveLeaderboard));
        scores != record.topScores.end()) {
        summary.topScores = scores->second;
    }
    return summary;
}

void GameKitHelper::setLastError(std::string error)
{
    _lastError = std::move(error);
    // An empty text only clears the last error and logs nothing.
    if (!_lastError.empty()) ember::log("GameKitHelper ERROR: %s", _lastError.c_str());
}

void GameKitHelper::cacheAchievement(const std::string& identifier, CachedAchievement report)
{
    // A report made before the states were loaded may be lower than one
    // already waiting; the higher one is kept.
    CachedAchievement& cached = _cachedAchievements[identifier];
    // A new entry starts at 0, so the first report replaces it. With 80 waiting, a report of 50
    // changes nothing; an equal one brings its own banner flag.
    if (cached.percent <= report.percent) cached = report;
    writeAchievementCache(_cachedAchievements);
}

void GameKitHelper::uncacheAchievement(const std::string& identifier)
{
    _cachedAchievements.erase(identifier);
    writeAchievementCache(_cachedAchievements);
}

void GameKitHelper::show(GameServiceView view) const
{
    // Tested before summary(), which reads the record file, so nothing is read when there is no
    // host to show it.
    if (!isGameCenterAvailable() || !gameServiceViewHost()) return;
    gameServiceViewHost()->showGameServiceView(view, summary());
}
