// The loading screen: the screen and the music by the game state, the
// second battle theme on a region's last stage, the wait of 1.5 s and the
// fade that follows, and a battle that always starts uncleared.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "game/shell/LoadingScene.h"

namespace {

using shelltest::ShellTest;

TEST(LoadingDestinationTest, ScreenAndMusicByTheGameState)
{
    struct Case
    {
        std::int32_t state, region, stage;
        ScreenId screen;
        const char* music;
    };
    const Case cases[] = {
        {kGameStateTitle, 1, 1, ScreenId::Title, "sound/bgm_title.mp3"},
        {kGameStateBattle, 1, 5, ScreenId::Battle, "sound/bgm_battle2.mp3"},
        {kGameStateBattle, 1, 4, ScreenId::Battle, "sound/bgm_battle.mp3"},
        {kGameStateBattle, 2, 6, ScreenId::Battle, "sound/bgm_battle2.mp3"},
        {kGameStateBattle, 14, 8, ScreenId::Battle, "sound/bgm_battle2.mp3"},
        {kGameStateBattle, 14, 7, ScreenId::Battle, "sound/bgm_battle.mp3"},
        // The endless region counts no stages: never the second theme.
        {kGameStateBattle, 15, 1, ScreenId::Battle, "sound/bgm_battle.mp3"},
        {kGameStateBattle, 15, 0, ScreenId::Battle, "sound/bgm_battle.mp3"},
        {kGameStateArena, 3, 2, ScreenId::Arena, "sound/bgm_gate.mp3"},
        {kGameStateWorldMap, 1, 1, ScreenId::WorldMap, "sound/bgm_world.mp3"},
        {2, 1, 1, ScreenId::WorldMap, "sound/bgm_world.mp3"},
        {0, 1, 1, ScreenId::WorldMap, "sound/bgm_world.mp3"},
    };
    for (const Case& c : cases) {
        const LoadingDestination next = loadingDestination(c.state, c.region, c.stage);
        EXPECT_EQ(next.screen, c.screen) << c.state << " " << c.region << "-" << c.stage;
        EXPECT_EQ(next.music, c.music) << c.state << " " << c.region << "-" << c.stage;
    }
}

class LoadingSceneTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        // The screens after it are the router's plain stand-ins here.
        registerScreen(ScreenId::Battle, {});
    }
};

TEST_F(LoadingSceneTest, WaitsThenFadesToTheNextScreenWithItsMusic)
{
    game()->gameState = kGameStateBattle;
    game()->currentMapIndex = 1;
    game()->currentStage = 5;
    game()->stageCleared = true;
    start(ScreenId::Loading);
    runUntil(1.4);
    EXPECT_EQ(runningName(), "Loading Scene");
    EXPECT_TRUE(services.calls.empty()) << ::testing::PrintToString(services.calls);
    runUntil(2.3);
    // On time or a few frames late (see LaunchTest).
    EXPECT_GE(enteredAt("-> Battle Scene"), 1.5);
    EXPECT_LE(enteredAt("-> Battle Scene"), 1.5 + 4 * kFrame);
    EXPECT_GE(enteredAt("Battle Scene"), 2.0);
    EXPECT_LE(enteredAt("Battle Scene"), 2.0 + 10 * kFrame);
    EXPECT_EQ(services.calls, (std::vector<std::string> {"music loop sound/bgm_battle2.mp3"}));
    EXPECT_FALSE(game()->stageCleared);
}

TEST_F(LoadingSceneTest, MusicSwitchedOffStartsTheTrackPaused)
{
    game()->bgmOn = false;
    game()->gameState = kGameStateArena;
    start(ScreenId::Loading);
    runUntil(2.1);
    EXPECT_EQ(runningName(), "Arena Scene");
    // The music calls; the arena screen reports its visit besides.
    std::vector<std::string> music;
    for (const std::string& call : services.calls) {
        if (call.rfind("music", 0) == 0) music.push_back(call);
    }
    EXPECT_EQ(music, (std::vector<std::string> {"music loop sound/bgm_gate.mp3", "music pause"}));
}

} // namespace
