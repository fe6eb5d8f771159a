// The title screen on a headless 960 x 640 view, opened through the screen
// router on a temp data folder, with a fixed clock and taps found by button
// name: its staged fade-ins read back as pixels, the start button on a
// fresh save, on a saved game and over a saved battle, the back key, the
// game-service panel and the cloud copies with their failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TitleSceneTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/text/Label.h"
#include "ember/platform/Device.h"
#include "ember/platform/UserDefault.h"
#include "game/app/AppDelegate.h"
#include "game/platform/CloudStore.h"
#include "game/platform/GameKitHelper.h"
#include "game/platform/LocalGameService.h"
#include "game/platform/PlatformServices.h"
#include "game/platform/PushWrapper.h"
#include "game/platform/StorePage.h"
#include "game/router/ScreenArt.h"
#include "game/shell/TitleScene.h"
#include "game/ui/PopupLayer.h"

namespace {

using titletest::TitleTest;

// Where the start button's centre lands: the start menu at (480, 120), the
// button 80 above it; in the pixels of the 96 x 64 view.
constexpr int kStartPixelX = 48;
constexpr int kStartPixelY = 20;

class TitleSceneTest : public TitleTest
{
protected:
    // The title screen as the splash opens it, in its first frame.
    TitleScene* openTitle()
    {
        show(ScreenId::Title);
        return runningTitle();
    }

    TitleScene* runningTitle() const { return runningLayer<TitleScene>(); }

    static std::string message(PopupLayer* popup) { return popup && popup->popLabel ? popup->popLabel->getString() : ""; }
};

TEST_F(TitleSceneTest, TitleArtFadesInStageByStage)
{
    TitleScene* title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(game()->sceneId, kSceneTitle);
    EXPECT_EQ(game()->titleScene, title);
    EXPECT_EQ(count("screen Title Scene"), 1);
    ember::Node* start = titletest::findNode(title, "title.start");
    ASSERT_NE(start, nullptr);

    runFor(1.9f);
    EXPECT_EQ(start->getOpacity(), 0);
    expectPixel(kStartPixelX, kStartPixelY, titletest::kTitleBackground, "the background before the button");
    runFor(0.35f);
    EXPECT_EQ(start->getOpacity(), 255);
    expectPixel(kStartPixelX, kStartPixelY, titletest::kStartButton, "the start button after its fade-in");

    // The flash over the title rings at 2.8 s, once.
    runFor(0.5f);
    EXPECT_EQ(count("effect sound/se_title.wav"), 0);
    runFor(0.2f);
    EXPECT_EQ(count("effect sound/se_title.wav"), 1);
    runFor(1.0f);
    EXPECT_EQ(count("effect sound/se_title.wav"), 1);
}

TEST_F(TitleSceneTest, StartOnAFreshSaveOpensThePrologue)
{
    openTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.start"));
    ember::TransitionScene* fade = pendingFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"music loop sound/bgm_world.mp3"}));
    EXPECT_EQ(game()->titleScene, nullptr);
    EXPECT_EQ(sceneAfterFade(), "Prologue Scene");
}

TEST_F(TitleSceneTest, TheStoreButtonOpensThePageOfTheOneStoreSetting)
{
    std::vector<std::string> opened;
    setUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct OpenerReset
    {
        ~OpenerReset() { setUrlOpener({}); }
    } reset;
    // No address set: the button clicks and opens nothing.
    openTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.moregames"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(count("effect sound/se_click1.wav"), 1);
    EXPECT_EQ(runningName(), "Title Scene");

    ember::UserDefault::getInstance()->setStringForKey("storePageAddress", "https://store.example/ostrevan");
    openTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.moregames"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/ostrevan"});
    EXPECT_EQ(count("effect sound/se_click1.wav"), 2);
}

TEST_F(TitleSceneTest, StartWithProgressContinuesToTheWorldMap)
{
    writeProgress(false);
    game()->bgmOn = false;
    TitleScene* title = openTitle();
    runFor(2.5f);
    EXPECT_EQ(findButton("title.start"), std::nullopt);
    auto* start = dynamic_cast<ember::MenuItem*>(titletest::findNode(title, "title.continue"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(tap("title.continue"));
    EXPECT_FALSE(start->isEnabled()) << "a second tap during the fade does nothing";
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"music loop sound/bgm_world.mp3", "music pause"}));
    EXPECT_EQ(sceneAfterFade(), "World Map Scene");
}

TEST_F(TitleSceneTest, ASavedBattleIsResumedOrAbandonedAfterAQuestion)
{
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "abandon");
        writeProgress(true);
        game()->currentMapIndex = 0;
        game()->gameState = kGameStateWorldMap;
        TitleScene* title = openTitle();
        runFor(2.5f);
        ASSERT_TRUE(tap("title.continue"));
        ASSERT_NE(title->openPopup(), nullptr);
        EXPECT_EQ(title->openPopup()->getLocalZOrder(), 1000);
        EXPECT_EQ(message(title->openPopup()), "A battle is saved. Resume it?");
        EXPECT_EQ(pendingFade(), nullptr);
        runFor(0.6f);

        // Resume is the confirming button, abandon the other.
        const char* choice = resume ? "popup.yes" : "popup.no";
        auto* pressed = dynamic_cast<ember::MenuItem*>(titletest::findNode(title->openPopup(), choice));
        ASSERT_NE(pressed, nullptr);
        ASSERT_TRUE(tap(choice));
        EXPECT_FALSE(pressed->isEnabled());
        if (resume) {
            EXPECT_EQ(game()->gameState, kGameStateBattle);
            EXPECT_EQ(game()->currentMapIndex, 2);
            EXPECT_EQ(game()->currentStage, 3);
            EXPECT_EQ(game()->currentWave, 4);
            EXPECT_EQ(sceneAfterFade(), "Loading Scene");
        } else {
            EXPECT_EQ(sceneAfterFade(), "World Map Scene");
            EXPECT_FALSE(reload()->hasBattleProgress()) << "dropped on disk too";
        }
    }
}

TEST_F(TitleSceneTest, ANewGameWinsOverASavedBattle)
{
    writeProgress(true);
    UserData* slot = UserData::getInstance();
    slot->tutorialProgress = 0;
    ASSERT_TRUE(slot->save(kSaveKindSlot));
    UserData::destroyInstance();

    TitleScene* title = openTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.start"));
    EXPECT_EQ(title->openPopup(), nullptr) << "no question";
    EXPECT_EQ(sceneAfterFade(), "Prologue Scene");
}

// Start pressed before the prologue's pictures are in waits for them; what
// the player does on the title meanwhile is the later word: a quit
// confirmed quits, a question declined leaves the title as it is, and only
// a press left standing opens the prologue once the pictures land.
TEST_F(TitleSceneTest, AStartWaitingForItsPicturesGivesWayToWhatThePlayerDidSince)
{
    struct Case
    {
        const char* what;
        const char* answer; // the quit question's button, or null: no question
        const char* scene;
    };
    const Case cases[] = {
        {"the press alone", nullptr, "Prologue Scene"},
        {"a quit confirmed", "popup.yes", "Exit Scene"},
        {"a quit declined", "popup.no", "Title Scene"},
    };
    // The prologue's one picture, a row a frame: not in while the test
    // acts, until the budget lets it all go at once.
    ASSERT_TRUE(ember::test::writeSolidPNG(dir.file("ui/prologueHeld.png"), 4, 1000, 10, 20, 30));
    registerScreenArt(ScreenId::Prologue, [] { return std::vector<ArtFile>{{"ui/prologueHeld.png"}}; });
    ember::TextureCache* textures = director->getTextureCache();
    const std::size_t budget = textures->getUploadBytesPerFrame();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        textures->removeTextureForKey("ui/prologueHeld.png");
        textures->setUploadBytesPerFrame(1);
        TitleScene* title = openTitle();
        runFor(2.5f);
        ASSERT_TRUE(tap("title.start"));
        EXPECT_EQ(pendingFade(), nullptr) << "the pictures are not in: the press waits";
        if (test.answer) {
            backKey();
            ASSERT_NE(title->openPopup(), nullptr);
            runFor(0.6f);
            ASSERT_TRUE(tap(test.answer));
        }

        // The pictures land, and the title's wait sees them a frame later.
        textures->setUploadBytesPerFrame(0);
        for (int frames = 0; frames < 2000 && textures->getPendingAsyncCount() > 0; ++frames) frame();
        frame();
        EXPECT_EQ(pendingFade() ? sceneAfterFade() : runningName(), test.scene);
    }
    textures->setUploadBytesPerFrame(budget);
}

// What the load of the save passed over is told once: a record that fails
// its checks (an item an update removed) is left out of a save that reads;
// a save that does not read (damaged on disk) gives way to the copy before.
TEST_F(TitleSceneTest, WhatTheLoadPassedOverIsToldOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> damage;
        double gold;
        const char* notice;
    };
    const std::string path = getSavePath(kSaveKindSlot);
    const Case cases[] = {
        {"a record left out",
         [&] {
             SaveSlot saved = gametest::slotOnDisk();
             saved.gold = 6000;
             saved.inventory.push_back({.type = kItemHead, .itemId = 19999, .level = 1});
             ASSERT_TRUE(writeSaveFile(path, encodeSaveSlot(saved)));
         },
         6000, "Part of your save was left out"},
        {"an earlier copy",
         [&] {
             UserData* slot = UserData::getInstance();
             slot->gold = 500;
             ASSERT_TRUE(slot->save(kSaveKindSlot));
             UserData::destroyInstance();
             ember::test::writeFile(path, ember::test::readFile(path).substr(0, 64));
         },
         0, "An earlier copy was loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(getSaveFolder());
        writeProgress(false);
        c.damage();

        TitleScene* title = openTitle();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(UserData::getInstance()->getGold(), c.gold);
        EXPECT_EQ(message(title->openPopup()), c.notice);
        runFor(0.6f);
        ASSERT_TRUE(tap("popup.ok"));
        EXPECT_EQ(title->openPopup(), nullptr);

        // The title built again in the same run says nothing more.
        show(ScreenId::Title);
        ASSERT_NE(runningTitle(), nullptr);
        EXPECT_EQ(runningTitle()->openPopup(), nullptr);
        UserData::destroyInstance();
    }
}

// A battle that ended before the game was closed stays ended: no question
// over it, but its result again, as it ended.
TEST_F(TitleSceneTest, ABattleThatEndedShowsItsResultWithoutAQuestion)
{
    writeProgress(true);
    game()->stageCleared = true;
    game()->battleTime = 95;
    game()->itemPackCount = 2;
    ASSERT_TRUE(UserData::getInstance()->recordBattleEnd());
    UserData::destroyInstance();
    game()->currentMapIndex = 0;
    game()->currentStage = 1;
    game()->currentWave = 1;
    game()->stageCleared = false;
    game()->battleTime = 0;
    game()->itemPackCount = 0;
    // A named stand-in for the result screen.
    registerScreen(ScreenId::Result, {});

    TitleScene* title = openTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.continue"));
    EXPECT_EQ(title->openPopup(), nullptr) << "no question";
    EXPECT_EQ(game()->currentMapIndex, 2);
    EXPECT_EQ(game()->currentStage, 3);
    EXPECT_EQ(game()->currentWave, 4);
    EXPECT_TRUE(game()->stageCleared);
    EXPECT_EQ(game()->battleTime, 95);
    EXPECT_EQ(game()->itemPackCount, 2);
    EXPECT_EQ(sceneAfterFade(), "Result Scene");
    EXPECT_TRUE(reload()->hasEndedBattle()) << "granted by the result's commit only";
}

TEST_F(TitleSceneTest, BackKeyAsksToQuitAndClosesAQuestionOnlyOnceItIsOpen)
{
    TitleScene* title = openTitle();
    backKey();
    PopupLayer* question = title->openPopup();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(message(question), "Quit the game?");
    EXPECT_EQ(count("effect sound/se_click1.wav"), 1);

    // Still sliding in: the key leaves it alone.
    runFor(0.3f);
    backKey();
    EXPECT_EQ(title->openPopup(), question);
    runFor(0.3f);
    ASSERT_TRUE(question->isPopReady);
    backKey();
    EXPECT_EQ(title->openPopup(), nullptr);

    // Again, and this time quit: the music stops and the exit scene follows.
    backKey();
    ASSERT_NE(title->openPopup(), nullptr);
    runFor(0.6f);
    ASSERT_TRUE(tap("popup.yes"));
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{"music stop"}));
    ember::TransitionScene* fade = pendingFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    EXPECT_EQ(sceneAfterFade(), "Exit Scene");
}

TEST_F(TitleSceneTest, GameServicePanelSlidesAndShowsTheAchievements)
{
    TitleScene* title = openTitle();
    ember::Menu* panel = title->gameServicePanel();
    const ember::Vec2 closed(960 + 300, 220);
    const ember::Vec2 open(960 - 20, 220);
    EXPECT_EQ(panel->getPosition(), closed);
    EXPECT_EQ(findButton("title.achievements"), std::nullopt) << "off screen";

    // Two quick presses: in, and straight back out.
    runFor(2.5f);
    ASSERT_TRUE(tap("title.gamecenter"));
    runFor(2 * kFrame);
    ASSERT_TRUE(tap("title.gamecenter"));
    EXPECT_FALSE(title->gameCenterOpen());
    runFor(0.2f);
    EXPECT_EQ(panel->getPosition(), closed);

    ASSERT_TRUE(tap("title.gamecenter"));
    runFor(0.2f);
    EXPECT_EQ(panel->getPosition(), open);
    ASSERT_TRUE(LocalGameService::reportAchievement("org.ostrevan.game.firstHireUnit", 100));
    ASSERT_TRUE(LocalGameService::reportScore("org.ostrevan.game.deepDarkWave", 42));
    GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
    ASSERT_TRUE(tap("title.achievements"));
    EXPECT_EQ(panel->getPosition(), closed) << "at once, without a slide";
    EXPECT_FALSE(title->gameCenterOpen());
    const std::string listed = message(title->openPopup());
    // Named from the text table, in the game's order.
    EXPECT_EQ(listed.substr(0, listed.find('\n')), "First Class Change  0%") << listed;
    EXPECT_NE(listed.find("\nFirst Hire  100%\n"), std::string::npos) << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 8) << "nine achievements";
    // The pop-up says what it lists, above the list.
    const auto heading = [&] {
        PopupLayer* shown = title->openPopup();
        return shown && shown->popBG ? shown->popBG->getChildByName("popup.heading") : nullptr;
    };
    ASSERT_NE(heading(), nullptr);
    EXPECT_GT(heading()->getBoundingBox().getMinY(), title->openPopup()->popLabel->getBoundingBox().getMaxY() - 1.0f);
    // Every line whole: the list's box is as tall as its nine lines.
    ember::Label* list = title->openPopup()->popLabel;
    EXPECT_GE(list->getContentSize().height, 9 * list->getLineHeight() - 1.0f) << "lines cut at the top and bottom";

    // The leaderboard: the best deep wave.
    runFor(0.6);
    ASSERT_TRUE(tap("popup.ok"));
    runFor(0.6);
    ASSERT_TRUE(tap("title.gamecenter"));
    runFor(0.2);
    ASSERT_TRUE(tap("title.leaderboard"));
    EXPECT_EQ(message(title->openPopup()), "Deepest Wave  42");
    EXPECT_NE(heading(), nullptr);
}

class TitleCloudTest : public TitleSceneTest
{
protected:
    // Records like the fixture's services, and keeps cloud copies in the
    // desktop's store.
    struct CloudServices : RecordedServices
    {
        bool saveSlotToCloud(const std::vector<std::uint8_t>& plain, std::int32_t slot) override
        {
            return platform.saveSlotToCloud(plain, slot);
        }
        PlatformServices platform;
    };

    void SetUp() override
    {
        TitleSceneTest::SetUp();
        setGameServices(&cloud);
    }

    // Opens the game-service panel, asks for the copy and confirms it; the
    // copy itself runs 1 s later.
    void copy(TitleScene* title, bool save)
    {
        runFor(2.5f);
        if (!title->gameCenterOpen()) {
            ASSERT_TRUE(tap("title.gamecenter"));
        }
        runFor(0.2f);
        ASSERT_TRUE(tap(save ? "title.cloudsave" : "title.cloudload"));
        ASSERT_NE(title->openPopup(), nullptr);
        EXPECT_EQ(message(title->openPopup()), save ? "Save to the cloud?" : "Load from the cloud?");
        runFor(0.6f);
        ASSERT_TRUE(tap("popup.yes"));
    }

    CloudServices cloud;
};

TEST_F(TitleCloudTest, ACloudSaveDropsTheSavedBattleAndRebuildsTheTitle)
{
    writeProgress(true);
    TitleScene* title = openTitle();
    copy(title, true);
    EXPECT_TRUE(title->busy());
    ASSERT_NE(title->progressPopup(), nullptr);
    EXPECT_EQ(message(title->progressPopup()), "Saving to the cloud");

    // Busy: the back key only clicks.
    cloud.calls.clear();
    backKey();
    EXPECT_EQ(title->openPopup(), nullptr);
    EXPECT_EQ(cloud.calls, (std::vector<std::string>{"effect sound/se_click1.wav"}));

    runFor(1.2f);
    ember::TransitionScene* fade = pendingFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(sceneAfterFade(), "Title Scene");
    TitleScene* rebuilt = runningTitle();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, title);
    EXPECT_FALSE(rebuilt->busy());
    EXPECT_EQ(game()->cloudState, kCloudIdle);
    EXPECT_NE(CloudStore::open().find(cloudSlotKey(1)), nullptr);

    // The battle went before the copy: start now continues to the map.
    runFor(2.5f);
    ASSERT_TRUE(tap("title.continue"));
    EXPECT_EQ(rebuilt->openPopup(), nullptr);
    EXPECT_EQ(sceneAfterFade(), "World Map Scene");
}

// A battle that has ended is no battle left unfinished: its result stays
// to be shown and granted after the copy.
TEST_F(TitleCloudTest, ACloudSaveKeepsABattleThatEnded)
{
    writeProgress(true);
    ASSERT_TRUE(UserData::getInstance()->recordBattleEnd());
    UserData::destroyInstance();
    TitleScene* title = openTitle();
    copy(title, true);
    runFor(1.2f);
    EXPECT_EQ(sceneAfterFade(), "Title Scene");
    EXPECT_NE(CloudStore::open().find(cloudSlotKey(1)), nullptr);
    EXPECT_TRUE(reload()->hasEndedBattle());
}

TEST_F(TitleCloudTest, ACloudLoadReadsTheCopyIntoTheRebuiltTitle)
{
    UserData* slot = UserData::getInstance();
    slot->tutorialProgress = kTutorialFinished;
    slot->addGold(777);
    const double uploaded = slot->getGold();
    ASSERT_TRUE(slot->save(kSaveKindSlot));
    ASSERT_TRUE(slot->uploadFileToCloud(kSaveKindSlot));
    slot->addGold(-777);
    ASSERT_TRUE(slot->save(kSaveKindSlot));
    UserData::destroyInstance();

    TitleScene* title = openTitle();
    copy(title, false);
    EXPECT_EQ(message(title->progressPopup()), "Loading from the cloud");
    runFor(1.2f);
    EXPECT_EQ(sceneAfterFade(), "Title Scene");
    EXPECT_FALSE(runningTitle()->busy());
    EXPECT_DOUBLE_EQ(UserData::getInstance()->getGold(), uploaded) << "the slot read from the copy";
}

// The battle in progress and the pending rewards belong to the slot a cloud
// load replaces: they are set aside, kept byte for byte, and the title
// then offers no battle of the other save.
TEST_F(TitleCloudTest, ACloudLoadSetsThisMachinesBattleFilesAside)
{
    UserData* slot = UserData::getInstance();
    slot->tutorialProgress = kTutorialFinished;
    slot->gold = 300;
    ASSERT_TRUE(slot->save(kSaveKindSlot));
    ASSERT_TRUE(slot->uploadFileToCloud(kSaveKindSlot));
    // This machine plays on: more gold, a battle saved, rewards drawn.
    slot->gold = 5300;
    ASSERT_TRUE(slot->save(kSaveKindSlot));
    slot->saveBattleProgress(120, 30, {});
    slot->tempReward->packCount = 1;
    slot->tempReward->rewards = {{10001, 1}};
    ASSERT_TRUE(slot->tempReward->save());
    const std::string battlePath = getSavePath(kSaveKindBattle);
    const std::string rewardPath = getSavePath(kSaveKindReward);
    const std::string battle = ember::test::readFile(battlePath);
    const std::string reward = ember::test::readFile(rewardPath);
    ASSERT_FALSE(battle.empty());
    UserData::destroyInstance();

    TitleScene* title = openTitle();
    copy(title, false);
    runFor(1.2f);
    EXPECT_EQ(sceneAfterFade(), "Title Scene");
    const UserData* loaded = UserData::getInstance();
    EXPECT_EQ(loaded->getGold(), 300.0);
    EXPECT_FALSE(loaded->hasBattleProgress());
    EXPECT_TRUE(loaded->tempReward->rewards.empty());
    EXPECT_FALSE(std::filesystem::exists(battlePath));
    EXPECT_FALSE(std::filesystem::exists(rewardPath));
    EXPECT_EQ(ember::test::readFile(battlePath + ".before-cloud-load"), battle);
    EXPECT_EQ(ember::test::readFile(rewardPath + ".before-cloud-load"), reward);

    // Start continues to the map: no question about the other save's battle.
    TitleScene* rebuilt = runningTitle();
    runFor(2.5f);
    ASSERT_TRUE(tap("title.continue"));
    EXPECT_EQ(rebuilt->openPopup(), nullptr);
    EXPECT_EQ(sceneAfterFade(), "World Map Scene");
    EXPECT_FALSE(reload()->hasBattleProgress()) << "on the next start too";
}

TEST_F(TitleCloudTest, AFailedCopySaysSoAndLeavesTheTitleUsable)
{
    struct Case
    {
        const char* name;
        bool save;
        const char* toast;
    };
    const Case cases[] = {
        {"save with no save file", true, "Cloud save failed"},
        {"load with nothing in the cloud", false, "Cloud load failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene* title = openTitle();
        if (c.save) std::filesystem::remove(getSavePath(kSaveKindSlot));
        const double gold = UserData::getInstance()->getGold();
        copy(title, c.save);
        runFor(1.2f);
        EXPECT_EQ(pendingFade(), nullptr) << "the title stays";
        EXPECT_FALSE(title->busy());
        EXPECT_EQ(title->progressPopup(), nullptr);
        EXPECT_EQ(game()->cloudState, kCloudIdle);
        // The toast, on top of the screen.
        int toasts = 0;
        for (ember::Node* child : title->getChildren()) {
            auto* popup = dynamic_cast<PopupLayer*>(child);
            if (popup && popup->getLocalZOrder() == 1000 && message(popup) == c.toast) ++toasts;
        }
        EXPECT_EQ(toasts, 1);
        EXPECT_EQ(UserData::getInstance()->getGold(), gold) << "the slot in memory stays";

        // The poll has ended and the back key works again.
        runFor(5 * kFrame);
        EXPECT_EQ(game()->cloudState, kCloudIdle);
        backKey();
        EXPECT_NE(title->openPopup(), nullptr);
    }
}

// The game launched as main launches it, on the temp data folder, the
// fixed clock and taps through the view: the logo, the splash and the title,
// whose start button is read back as pixels once it has faded in, and from
// there each way the start-up goes on.
class StartUpPathTest : public TitleSceneTest
{
protected:
    void SetUp() override
    {
        TitleSceneTest::SetUp();
        if (IsSkipped()) return;
        // The launch makes the game's state itself.
        GameData::destroyInstance();
    }

    void TearDown() override
    {
        app.reset();
        ember::Device::setKeepScreenOn(false);
        TitleSceneTest::TearDown();
    }

    // Launches and runs until the title's buttons have faded in.
    TitleScene* launchToTitle()
    {
        LaunchOptions options;
        options.seed = 7;
        app = std::make_unique<AppDelegate>(options, AppDelegate::SeedClock{}, &services);
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        frame();
        runUntil(2.7);
        // The splash waits for the title's pictures, which the loader thread
        // decodes at its own pace.
        for (int frames = 0; frames < 20000 && runningName() != "Title Scene"; ++frames) frame();
        EXPECT_EQ(sceneNames(), (std::vector<std::string>{"Logo Scene", "-> Splash Scene", "Splash Scene",
                                                          "-> Title Scene", "Title Scene"}));
        expectPixel(kStartPixelX, kStartPixelY, titletest::kTitleBackground, "the title before its button");
        runFor(2.3);
        expectPixel(kStartPixelX, kStartPixelY, titletest::kStartButton, "the start button after its fade-in");
        return runningTitle();
    }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(StartUpPathTest, ANewGameGoesToThePrologue)
{
    ASSERT_NE(launchToTitle(), nullptr);
    ASSERT_TRUE(tap("title.start"));
    EXPECT_EQ(sceneAfterFade(), "Prologue Scene");
}

TEST_F(StartUpPathTest, ASavedGameGoesToTheWorldMap)
{
    writeProgress(false);
    ASSERT_NE(launchToTitle(), nullptr);
    ASSERT_TRUE(tap("title.continue"));
    EXPECT_EQ(sceneAfterFade(), "World Map Scene");
}

TEST_F(StartUpPathTest, ASavedBattleIsResumedThroughTheLoadingScreen)
{
    // A stage the test's tables hold.
    writeProgress(true, 1, 1, 1);
    ASSERT_NE(launchToTitle(), nullptr);
    ASSERT_TRUE(tap("title.continue"));
    runFor(0.6);
    ASSERT_TRUE(tap("popup.yes"));
    EXPECT_EQ(sceneAfterFade(), "Loading Scene");
    EXPECT_EQ(game()->gameState, kGameStateBattle);
    runFor(1.6);
    EXPECT_EQ(sceneAfterFade(), "Battle Scene");
}

TEST_F(StartUpPathTest, TheBackKeyAsksThenTheGameEndsCleanly)
{
    ASSERT_NE(launchToTitle(), nullptr);
    backKey();
    runFor(0.6);
    ASSERT_TRUE(tap("popup.yes"));
    EXPECT_EQ(sceneAfterFade(), "Exit Scene");
    EXPECT_EQ(count("music stop"), 1);
    // The exit scene asks the director to end; the loop then stops and main
    // returns.
    while (!director->isPurgeDirectorInNextLoop() && now() < 10.0) frame();
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

} // namespace
