// The loading screen: the screen and the music by the game state, the
// second battle theme on a region's last stage, the wait of 1.5 s and the
// fade that follows, and a battle that always starts uncleared.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ember/base/Console.h"
#include "ember/renderer/TextureCache.h"
#include "game/router/ScreenArt.h"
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

TEST_F(LoadingSceneTest, WaitsForTheNextScreensPicturesAndGoesOnPastACorruptOne)
{
    useContentPack();
    // The signature of a picture and no picture after it.
    writeFile("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not a picture");
    registerScreenArt(ScreenId::Battle, [this] {
        return std::vector<ArtFile> {{"ui/prologueBG.png"}, {dir.file("broken.png")}};
    });
    // A row a frame: the picture's 768 rows cannot be up by the end of the
    // 1.5 s wait, however fast the loader decodes.
    ember::TextureCache* textures = director->getTextureCache();
    const std::size_t budget = textures->getUploadBytesPerFrame();
    textures->setUploadBytesPerFrame(1);
    ember::Console console;
    console.setSendDebugStrings(true);
    ember::Console::setLogConsole(&console);

    game()->gameState = kGameStateBattle;
    start(ScreenId::Loading);
    runUntil(1.5 + 10 * kFrame);
    EXPECT_EQ(runningName(), "Loading Scene");
    for (int frames = 0; frames < 20000 && runningName() != "Battle Scene"; ++frames) frame();
    ember::Console::setLogConsole(nullptr);
    textures->setUploadBytesPerFrame(budget);

    EXPECT_EQ(runningName(), "Battle Scene");
    EXPECT_NE(textures->getTextureForKey("ui/prologueBG.png"), nullptr);
    EXPECT_EQ(textures->getTextureForKey(dir.file("broken.png")), nullptr);
    bool reported = false;
    for (const std::string& line : console.takePendingStrings()) {
        if (line.find("cannot load image") != std::string::npos && line.find("broken.png") != std::string::npos)
            reported = true;
    }
    EXPECT_TRUE(reported) << "the corrupt picture is not named in the log";
}

} // namespace
