// The local game service and its client: achievements never lowered,
// reports the service did not take cached and sent again after a login,
// damaged files set aside, and what the views list.
#include <functional>

#include "SaveTestSupport.h"
#include "game/platform/AchievementCache.h"
#include "game/platform/GameKitHelper.h"
#include "game/platform/GameKitWrapper.h"
#include "game/platform/GameServiceNames.h"
#include "game/platform/LocalGameService.h"
#include "game/platform/PlatformServices.h"

namespace {

using namespace gametest;

struct RecordedViews : GameServiceViewHost
{
    std::vector<std::pair<GameServiceView, GameServiceSummary>> shown;
    void showGameServiceView(GameServiceView view, const GameServiceSummary& summary) override
    {
        shown.emplace_back(view, summary);
    }
};

class GameServiceTest : public SaveTest
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        ember::UserDefault::getInstance()->setStringForKey(kSettingApplicationId, "com.example.ostrevan");
        GameKitHelper::destroyInstance();
        // Counts what reaches the service; `online` false fails it.
        LocalGameService::setReportHook([this](const GameServiceReport& report) {
            sent.push_back(report.identifier);
            return online;
        });
    }

    void TearDown() override
    {
        LocalGameService::setReportHook({});
        setGameServiceViewHost(nullptr);
        GameKitHelper::destroyInstance();
        SaveTest::TearDown();
    }

    // The game starting again: the client reads the cache anew.
    GameKitHelper* restart()
    {
        GameKitHelper::destroyInstance();
        return GameKitHelper::sharedGameKitHelper();
    }

    void login() { GameKitWrapper().authenticateLocalPlayer(); }

    static std::string id(const char* name) { return gameServiceIdentifier(name); }

    std::optional<float> stored(const char* name) const
    {
        const GameServiceRecord record = LocalGameService::load();
        const auto found = record.achievements.find(id(name));
        return found == record.achievements.end() ? std::nullopt : std::optional<float>(found->second);
    }

    std::vector<std::string> sent;
    bool online = true;
};

TEST_F(GameServiceTest, ProgressIsCurrentOverMaximumInPerCent)
{
    struct Case
    {
        std::int32_t current;
        std::int32_t maximum;
        std::optional<float> percent;
    };
    const Case cases[] = {
        {17, 85, 20.0f},
        {85, 85, 100.0f},
        {1, 25, 4.0f},
        {24, 25, 96.0f},
        // Nothing to raise, or nothing to divide by: nothing is sent.
        {0, 85, std::nullopt},
        {3, 0, std::nullopt},
        {3, -5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.maximum));
        std::filesystem::remove_all(saveFolder());
        sent.clear();
        restart();
        login();
        reportAchievementProgress(id("liberation"), c.current, c.maximum);
        EXPECT_EQ(stored("liberation"), c.percent);
        EXPECT_EQ(sent.size(), c.percent ? 1u : 0u);
    }
    // 17 of 85 is exactly 20 in single precision.
    EXPECT_EQ(17.0f / 85.0f * 100.0f, 20.0f);
}

TEST_F(GameServiceTest, AchievementsAreNeverLowered)
{
    PlatformServices platform;
    setGameServices(&platform);
    login();
    // The model names achievements; the service sees whole identifiers.
    gameServices().unlockAchievement("firstDefeat");
    EXPECT_EQ(sent, (std::vector<std::string> {"com.example.ostrevan.firstDefeat"}));
    EXPECT_EQ(stored("firstDefeat"), 100.0f);
    // After the load the client knows the state: a second unlock sends
    // nothing, nor does lower progress.
    gameServices().unlockAchievement("firstDefeat");
    gameServices().reportAchievementProgress("openAllClass", 10, 25);
    gameServices().reportAchievementProgress("openAllClass", 5, 25);
    gameServices().reportAchievementProgress("openAllClass", 10, 25);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(stored("openAllClass"), 40.0f);

    // Before the first load every state counts as 0, so lower progress goes
    // out; the service keeps the higher one.
    restart();
    gameServices().reportAchievementProgress("openAllClass", 5, 25);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(stored("openAllClass"), 40.0f);
    // The login loads what the service holds.
    login();
    EXPECT_EQ(GameKitHelper::sharedGameKitHelper()->achievements()->at(id("openAllClass")), 40.0f);
    gameServices().unlockAchievement("firstDefeat");
    EXPECT_EQ(sent.size(), 3u);

    // The leaderboard keeps the best score.
    reportScore(id("deepDarkWave"), 30);
    reportScore(id("deepDarkWave"), 20);
    EXPECT_EQ(LocalGameService::load().bestScores.at(id("deepDarkWave")), 30);
    reportScore(id("deepDarkWave"), 45);
    EXPECT_EQ(LocalGameService::load().bestScores.at(id("deepDarkWave")), 45);
    // The model names the leaderboard as it names achievements.
    gameServices().reportScore("deepDarkWave", 52);
    EXPECT_EQ(LocalGameService::load().bestScores.at(id("deepDarkWave")), 52);
    // It lists its best few, best first: a score below them all, once the
    // places are taken, changes nothing.
    for (const std::int64_t score : {10, 45, 60, 5})
        reportScore(id("deepDarkWave"), score);
    const std::vector<std::int64_t> places = {60, 52, 45, 45, 30};
    EXPECT_EQ(LocalGameService::load().topScores.at(id("deepDarkWave")), places);
}

TEST_F(GameServiceTest, ARecordWithOnlyABestScoreListsItFirst)
{
    std::filesystem::create_directories(saveFolder() + "/gameService");
    ember::test::writeFile(LocalGameService::filePath(), "{\"bestScores\": {\"" + id("deepDarkWave") + "\": 40}}");
    EXPECT_EQ(LocalGameService::load().topScores.at(id("deepDarkWave")), std::vector<std::int64_t>{40});
    reportScore(id("deepDarkWave"), 12);
    const std::vector<std::int64_t> places = {40, 12};
    EXPECT_EQ(LocalGameService::load().topScores.at(id("deepDarkWave")), places);
    EXPECT_EQ(LocalGameService::load().bestScores.at(id("deepDarkWave")), 40);
}

TEST_F(GameServiceTest, UntakenReportsAreCachedAndSentAfterTheNextLogin)
{
    login();
    online = false;
    unlockAchievement(id("firstHireUnit"));
    reportAchievementProgress(id("liberation"), 17, 85);
    EXPECT_FALSE(GameKitHelper::sharedGameKitHelper()->lastError().empty());
    EXPECT_EQ(stored("firstHireUnit"), std::nullopt);
    // Lower progress made before a load never replaces a cached report.
    restart();
    reportAchievementProgress(id("liberation"), 5, 85);
    const AchievementCache cached = readAchievementCache();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached.at(id("firstHireUnit")).percent, 100.0f);
    EXPECT_TRUE(cached.at(id("firstHireUnit")).showsBanner);
    EXPECT_EQ(cached.at(id("liberation")).percent, 20.0f);

    // A login while the service still fails keeps them.
    restart();
    login();
    EXPECT_EQ(readAchievementCache().size(), 2u);

    // A folder the service cannot write to fails a report just the same.
    online = true;
    ember::test::writeFile(saveFolder() + "/gameService", "a file where the service's folder should be");
    unlockAchievement(id("firstDefeat"));
    EXPECT_EQ(readAchievementCache().size(), 3u);

    // The next login sends them all and empties the cache, on disk too.
    std::filesystem::remove(saveFolder() + "/gameService");
    sent.clear();
    restart();
    login();
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(stored("firstHireUnit"), 100.0f);
    EXPECT_EQ(stored("liberation"), 20.0f);
    EXPECT_EQ(stored("firstDefeat"), 100.0f);
    EXPECT_TRUE(GameKitHelper::sharedGameKitHelper()->cachedAchievements().empty());
    EXPECT_TRUE(readAchievementCache().empty());
    EXPECT_TRUE(std::filesystem::exists(achievementCachePath()));
}

TEST_F(GameServiceTest, DamagedFilesAreSetAsideAndReadAsEmpty)
{
    struct Case
    {
        const char* name;
        std::function<std::string()> path;
        std::string contents;
    };
    const auto record = [] { return LocalGameService::filePath(); };
    const auto cache = [] { return achievementCachePath(); };
    const std::vector<Case> cases = {
        {"record cut short", record, "{\"achievements\": {\"a\": 5"},
        {"record that is an array", record, "[]"},
        {"record with a text per cent", record, "{\"achievements\": {\"a\": \"5\"}}"},
        {"record above 100 per cent", record, "{\"achievements\": {\"a\": 100.5}}"},
        {"record with a fraction of a score", record, "{\"bestScores\": {\"a\": 1.5}}"},
        {"record with a listed score that is text", record, "{\"topScores\": {\"a\": [3, \"2\"]}}"},
        {"record larger than any", record, "{\"achievements\": {}}" + std::string(1024 * 1024, ' ')},
        {"cache of noise", cache, std::string("\x93\x01\xff garbage", 12)},
        {"cache without its list", cache, "{}"},
        {"cache with a bad report", cache,
         "{\"cachedAchievements\": {\"a\": {\"percent\": -1, \"showsBanner\": true}}}"},
        {"cache report without banner", cache, "{\"cachedAchievements\": {\"a\": {\"percent\": 5}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(saveFolder());
        std::filesystem::create_directories(saveFolder() + "/gameService");
        ember::test::writeFile(c.path(), c.contents);
        GameKitHelper* helper = restart();
        login();
        EXPECT_TRUE(helper->cachedAchievements().empty());
        EXPECT_TRUE(helper->achievements()->empty());
        EXPECT_EQ(ember::test::readFile(c.path() + ".unreadable"), c.contents);

        // What comes next is written afresh.
        online = c.path() == record();
        unlockAchievement(id("allAliveClear"));
        EXPECT_EQ(online ? stored("allAliveClear") : readAchievementCache().at(id("allAliveClear")).percent,
                  100.0f);
        online = true;
    }
}

TEST_F(GameServiceTest, ViewsListEveryAchievementAndTheBestScores)
{
    RecordedViews views;
    showAchievements();
    setGameServiceViewHost(&views);
    login();
    showLeaderboard();
    ASSERT_EQ(views.shown.size(), 1u);
    EXPECT_EQ(views.shown[0].first, GameServiceView::kLeaderboard);
    EXPECT_TRUE(views.shown[0].second.topScores.empty());

    unlockAchievement(id("firstClassChange"));
    reportAchievementProgress(id("openAllClass"), 5, 25);
    reportScore(id("deepDarkWave"), 77);
    // An unsent report counts: it is the player's progress.
    online = false;
    unlockAchievement(id("level9999"));
    showAchievements();
    ASSERT_EQ(views.shown.size(), 2u);
    EXPECT_EQ(views.shown[1].first, GameServiceView::kAchievements);
    const GameServiceSummary& summary = views.shown[1].second;
    EXPECT_EQ(summary.topScores, std::vector<std::int64_t>{77});
    std::vector<std::pair<std::string, float>> listed;
    for (const auto& achievement : summary.achievements)
        listed.emplace_back(achievement.name, achievement.percent);
    const std::vector<std::pair<std::string, float>> expected = {
        {"firstClassChange", 100.0f}, {"firstHireUnit", 0.0f}, {"firstDungeonClear", 0.0f},
        {"firstDefeat", 0.0f},        {"liberation", 0.0f},    {"destroyMeteorDragon", 0.0f},
        {"allAliveClear", 0.0f},      {"level9999", 100.0f},   {"openAllClass", 20.0f},
    };
    EXPECT_EQ(listed, expected);
}

} // namespace
