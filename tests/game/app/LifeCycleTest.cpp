// Minimising and restoring: the frames stop and start, music and effects
// pause and come back as the music switch says, a fight pauses and stays
// paused; the usage reports stay on this machine.
#include <gtest/gtest.h>

#include "game/app/AppDelegate.h"
#include "game/app/ShellServices.h"
#include "game/battle/BattleTestSupport.h"
#include "game/platform/UsageReports.h"
#include "game/ui/BattlePausePanel.h"

namespace {

using Calls = std::vector<std::string>;

class LifeCycleTest : public battletest::BattleTest
{
protected:
    AppDelegate app {LaunchOptions {}, {}, &services};
};

TEST_F(LifeCycleTest, BackgroundPausesTheSoundAndForegroundFollowsTheMusicSwitch)
{
    ember::Director* director = ember::Director::getInstance();
    game()->sceneId = kSceneTitle;
    services.calls.clear();
    app.applicationDidEnterBackground();
    EXPECT_EQ(services.calls, (Calls {"music pause", "pause effects"}));
    EXPECT_FALSE(director->isPaused()) << "no fight: nothing to pause";

    services.calls.clear();
    app.applicationWillEnterForeground();
    EXPECT_EQ(services.calls, (Calls {"music resume", "resume effects"}));

    // With music off, both stay paused (the effects follow the music switch).
    game()->bgmOn = false;
    game()->seOn = true;
    services.calls.clear();
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(services.calls, (Calls {"music pause", "pause effects", "music pause", "pause effects"}));
}

TEST_F(LifeCycleTest, AFightPausesAndStaysPausedAfterComingBack)
{
    BattleScene* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ember::Director* director = ember::Director::getInstance();
    // During the first banner the board is not fighting yet: no pause.
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isPaused());
    app.applicationWillEnterForeground();

    runToFight(screen->board);
    const int clock = game()->battleTime;
    app.applicationDidEnterBackground();
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(screen->optionLayer->isPaused());
    // Twice in a row: still paused.
    app.applicationDidEnterBackground();
    EXPECT_TRUE(director->isPaused());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isPaused()) << "until the player goes on";
    EXPECT_EQ(stepper->step(60), 0);
    EXPECT_EQ(game()->battleTime, clock);
}

TEST_F(LifeCycleTest, OpensOnlyWebAddressesAndNeverThroughAShell)
{
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "http://example.com/a b", "$(reboot)", ""}) {
        EXPECT_FALSE(app.openURL(address)) << address;
    }
}

TEST(UsageReportsTest, ScreenViewsAreKeptInOrderAndBounded)
{
    clearScreenViewReports();
    ShellServices services;
    services.reportScreenView("Title Scene");
    services.reportScreenView("");
    services.reportScreenView("World Map Scene");
    EXPECT_EQ(screenViewReports(), (Calls {"Title Scene", "World Map Scene"}));
    for (std::size_t i = 0; i < kMaxScreenViewReports; ++i) reportScreenView("Battle Scene");
    EXPECT_EQ(screenViewReports().size(), kMaxScreenViewReports);
    EXPECT_EQ(screenViewReports().front(), "Battle Scene");
    clearScreenViewReports();
    EXPECT_TRUE(screenViewReports().empty());
}

} // namespace
