// The battle screen run by the director on a headless GL view, frame by
// frame on a fixed clock, with touches sent through the view the way the
// platform sends them: the board dragged, the speed button and a potion box
// tapped, and a tap after each of the four endings leaving for the screen
// that follows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "BattleTestSupport.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Value.h"
#include "ember/platform/UserDefault.h"
#include "game/ListeningScreen.h"
#include "game/battle/screen/BattleExit.h"
#include "game/battle/screen/BattleScreen.h"
#include "game/model/ArenaRecords.h"
#include "game/router/ScreenRouter.h"
#include "game/shell/LoadingScene.h"
#include "game/ui/BattlePausePanel.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace {

using battletest::BattleTest;
using ember::Vec2;

// Every button picture is a 48-point square.
constexpr int kButtonSize = 48;
const char* const kButtonFrames[] = {
    "btn_setting_n.png",   "btn_setting_s.png",   "btn_pause_n.png",         "btn_pause_s.png",
    "btn_play_n.png",      "btn_play_s.png",      "btn_speedx1_n.png",       "btn_speedx1_s.png",
    "btn_speedx2_n.png",   "btn_speedx2_s.png",   "btn_speedx4_n.png",       "btn_speedx4_s.png",
    "btn_itemBox_n.png",   "btn_itemBox_s.png",   "btn_skillOn.png",         "btn_skillOff.png",
    "toggle_unitInfoOn_n.png", "toggle_unitInfoOn_s.png", "toggle_unitInfoOff_n.png", "toggle_unitInfoOff_s.png",
};

// Points of the 960 x 640 window: the speed button (its menu sits at the
// centre, the button 50 in from the right, 302 below the centre), a potion
// box (the rightmost ends at 480 + 184) and open board.
const Vec2 kSpeedButton(910, 360);
const Vec2 kRightmostPotion(640, 24);
const Vec2 kOpenBoard(500, 300);

// The four endings, and where each leaves for after how long a fade.
struct Ending
{
    const char* name;
    bool arena;
    bool partyFalls;
    ScreenId next;
    float fade;
};
const Ending kEndings[] = {
    {"stage cleared", false, false, ScreenId::Result, 0.8f},
    {"party wiped out", false, true, ScreenId::Result, 0.8f},
    {"arena won", true, false, ScreenId::Loading, 0.4f},
    {"arena lost", true, true, ScreenId::Loading, 0.4f},
};

class BattleTouchTest : public BattleTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(480, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        useSteppedClock();
        writeButtonSheet();
    }

    void TearDown() override
    {
        closeScene();
        clearScreenRegistry();
        BattleTest::TearDown();
    }

    void writeButtonSheet()
    {
        std::filesystem::create_directories(dir.file("ui"));
        ASSERT_TRUE(ember::test::writeSolidPNG(dir.file("ui/buttonList.png"), kButtonSize, kButtonSize, 90, 90, 90));
        const std::string size = std::to_string(kButtonSize);
        ember::ValueMap frames;
        for (const char* name : kButtonFrames) {
            frames[name] = ember::ValueMap{{"frame", "{{0,0},{" + size + "," + size + "}}"},
                                           {"offset", "{0,0}"},
                                           {"sourceSize", "{" + size + "," + size + "}"}};
        }
        ember::ValueMap sheet{{"frames", ember::Value(frames)},
                              {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", "buttonList.png"}}}};
        ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(sheet, dir.file("ui/buttonList.plist")));
    }

    // The battle as the loading screen starts it, in its first frame.
    BattleScene* openBattle()
    {
        GameRandom::shared().seed(7);
        director->replaceScene(BattleScene::createScene(BoardArt::Mode::Full));
        frames(1);
        return battletest::runningBattleScreen(director);
    }

    // A new battle from wave 9 played to a defeat, up to the moment its
    // screen can be left.
    BattleScene* lostBattleReadyToLeave()
    {
        game()->currentWave = 9;
        user->tempData = std::make_unique<TempData>();
        BattleScene* screen = openBattle();
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        playToTheEnd(screen->board, false);
        EXPECT_EQ(screen->board->state, kBoardEnded);
        framesUntil([&] { return screen->canLeave; }, 60);
        return screen;
    }

    void fightOn(BattleBoard* board)
    {
        framesUntil([&] { return board->state == kBoardFighting; }, 600);
        ASSERT_EQ(board->state, kBoardFighting);
    }

    // A new battle from wave 9 of the tests' stage; an arena battle against
    // one soldier.
    void prepareBattle(const Ending& ending)
    {
        game()->currentWave = 9;
        game()->isArenaBattle = ending.arena;
        user->tempData = std::make_unique<TempData>();
        if (ending.arena) {
            auto opponent = std::make_shared<ArenaPlayerInfo>();
            opponent->units = {battletest::record(1, 20001, 5)};
            game()->arenaOpponent = opponent;
        }
    }

    // The enemies of every wave fall (or the party does) until the board
    // ends.
    void playToTheEnd(BattleBoard* board, bool partyFalls)
    {
        for (int wave = 0; wave < 5 && board->state != kBoardEnded; ++wave) {
            fightOn(board);
            killSide(board, partyFalls ? kSidePlayer : kSideEnemy);
            framesUntil([&] { return board->state != kBoardFighting; }, 5);
            framesUntil([&] { return board->state == kBoardFighting || board->state == kBoardEnded; }, 600);
        }
    }

    std::string runningName() const
    {
        const ember::Scene* running = director->getRunningScene();
        return running ? running->getName() : "";
    }

    ember::test::Finger finger(intptr_t id = 1) const { return ember::test::Finger(view, id); }

    // Two fingers in one event, as the platform reports them.
    void twoFingers(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), Vec2 a, Vec2 b)
    {
        const float scale = view->getScaleX();
        intptr_t ids[] = {1, 2};
        float xs[] = {a.x * scale, b.x * scale};
        float ys[] = {(640 - a.y) * scale, (640 - b.y) * scale};
        (view->*handler)(2, ids, xs, ys);
    }
};

TEST_F(BattleTouchTest, TapsOnTheSpeedButtonAndAPotionBox)
{
    user->quickSlotItem = {5001, 0, 0, 5004};
    user->quickSlotCount = {1, 0, 0, 1};
    BattleScene* screen = openBattle();
    ASSERT_NE(screen, nullptr);
    BattleBoard* board = screen->board;
    frames(60);
    // The boxes, tags 4 to 1 from the right, each a box's width apart, on
    // the bottom edge.
    for (int tag = 4; tag >= 1; --tag) {
        const ember::Node* box = screen->potionMenu->getChildByTag(tag);
        EXPECT_EQ(box->getPosition(), Vec2(664.0f - kButtonSize * (4 - tag), 0.0f)) << "box " << tag;
    }

    for (float divisor : {0.5f, 2.0f, 1.0f}) {
        finger().tap(kSpeedButton);
        EXPECT_EQ(game()->battleSpeed, divisor);
        EXPECT_EQ(ember::UserDefault::getInstance()->getFloatForKey("battle_speed", 0.0f), divisor);
    }

    // A potion box does nothing during the banner, then gives its potion.
    finger().tap(kRightmostPotion);
    EXPECT_EQ(user->quickSlotCount[3], 1);
    fightOn(board);
    board->playerEther = 0;
    finger().tap(kRightmostPotion);
    EXPECT_EQ(board->playerEther, 500);
    EXPECT_EQ(user->quickSlotItem[3], 0);
    EXPECT_FALSE(dynamic_cast<ember::MenuItem*>(screen->potionMenu->getChildByTag(4))->isEnabled());
    EXPECT_EQ(user->quickSlotCount[0], 1) << "the other boxes keep theirs";
}

TEST_F(BattleTouchTest, OneFingerDragsTheBoardTwoFingersDoNot)
{
    BattleScene* screen = openBattle();
    ASSERT_NE(screen, nullptr);
    BattleBoard* board = screen->board;
    fightOn(board);
    const Vec2 home = board->getPosition();

    finger().down(kOpenBoard);
    finger().move(kOpenBoard + Vec2(40, -20));
    EXPECT_EQ(board->getPosition(), home + Vec2(40, -20));
    finger().up(kOpenBoard + Vec2(40, -20));
    EXPECT_EQ(board->glideMode, 2) << "the board glides on";
    frames(120);
    const Vec2 rested = board->getPosition();

    twoFingers(&ember::GLView::handleTouchesBegin, kOpenBoard, kOpenBoard + Vec2(100, 0));
    twoFingers(&ember::GLView::handleTouchesMove, kOpenBoard + Vec2(30, 30), kOpenBoard + Vec2(130, 30));
    EXPECT_EQ(board->getPosition(), rested);
    twoFingers(&ember::GLView::handleTouchesEnd, kOpenBoard + Vec2(30, 30), kOpenBoard + Vec2(130, 30));

    // A drag that starts on a button belongs to the button.
    finger().down(kSpeedButton);
    finger().move(kSpeedButton + Vec2(-200, 0));
    finger().up(kSpeedButton + Vec2(-200, 0));
    EXPECT_EQ(board->getPosition(), rested);

    // Paused, the board stays put.
    screen->optionLayer->pauseGame();
    finger().down(kOpenBoard);
    finger().move(kOpenBoard + Vec2(40, 40));
    finger().up(kOpenBoard + Vec2(40, 40));
    EXPECT_EQ(board->getPosition(), rested);
    screen->optionLayer->pauseGame();
}

TEST_F(BattleTouchTest, ACancelledDragKeepsNoSpeedAndTheBoardSpringsBack)
{
    BattleScene* screen = openBattle();
    ASSERT_NE(screen, nullptr);
    BattleBoard* board = screen->board;
    fightOn(board);
    // Past the left edge of the map.
    board->setPosition(Vec2(300, board->getPositionY()));
    finger().down(kOpenBoard);
    finger().move(kOpenBoard + Vec2(20, 0));
    // As the window layer does when the window loses the focus.
    view->cancelAllTouches();
    EXPECT_EQ(board->glideVelocity, Vec2::ZERO);
    EXPECT_EQ(board->glideMode, 2);
    framesUntil([&] { return board->glideMode == 0; }, 600);
    EXPECT_EQ(board->glideMode, 0);
    // It stops once a step is 0.1 or less: within 0.1 / (5 dt) of the edge.
    EXPECT_NEAR(board->getPositionX(), 0.0f, 1.2f);
}

TEST_F(BattleTouchTest, EveryEndingLeavesByATapForTheScreenThatFollows)
{
    for (const Ending& c : kEndings) {
        SCOPED_TRACE(c.name);
        const std::string nextScene = screenSceneName(c.next);
        game()->battleSpeed = 1.0f;
        prepareBattle(c);
        BattleScene* screen = openBattle();
        ASSERT_NE(screen, nullptr);
        BattleBoard* board = screen->board;
        playToTheEnd(board, c.partyFalls);
        ASSERT_EQ(board->state, kBoardEnded);

        // Before the "next" notice a tap does nothing.
        finger().tap(kOpenBoard);
        EXPECT_EQ(director->getNextScene(), nullptr);
        framesUntil([&] { return screen->canLeave; }, 60);
        ASSERT_TRUE(screen->canLeave);
        // A button keeps its tap.
        finger().tap(kSpeedButton);
        EXPECT_EQ(director->getNextScene(), nullptr);

        services.calls.clear();
        finger().tap(kOpenBoard);
        EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav"}));
        auto* fade = dynamic_cast<ember::TransitionScene*>(director->getNextScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
        const int faded = framesUntil([&] { return director->getRunningScene()->getName() == nextScene; }, 120);
        EXPECT_NEAR(faded, c.fade * 60.0f, 3.0f);
        EXPECT_EQ(director->getRunningScene()->getName(), nextScene);
        EXPECT_EQ(game()->getBattleScene(), nullptr) << "the battle screen is gone";

        director->replaceScene(ember::Scene::create());
        frames(1);
        game()->arenaOpponent.reset();
    }
}

TEST_F(BattleTouchTest, TheScreenAfterTheBattleTakesTouches)
{
    const auto touches = gametest::registerListeningScreen(ScreenId::Result);
    BattleScene* screen = lostBattleReadyToLeave();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->canLeave);

    finger().tap(kOpenBoard);
    const std::string result = screenSceneName(ScreenId::Result);
    framesUntil([&] { return director->getRunningScene()->getName() == result; }, 120);
    ASSERT_EQ(director->getRunningScene()->getName(), result);
    finger().tap(kOpenBoard);
    EXPECT_EQ(*touches, 1);
}

TEST_F(BattleTouchTest, WhenTheResultCannotBeBuiltTheEndingStaysAndTheNextTapLeaves)
{
    registerScreen(ScreenId::Result, []() -> ember::Scene* { return nullptr; });
    BattleScene* screen = lostBattleReadyToLeave();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->canLeave);

    // The result fails to build: no fade, the battle stays, and the way out
    // stays open.
    finger().tap(kOpenBoard);
    frames(2);
    EXPECT_EQ(director->getNextScene(), nullptr);
    EXPECT_EQ(battletest::runningBattleScreen(director), screen);
    EXPECT_TRUE(screen->canLeave);

    // Once the result can be built, the next tap leaves for it.
    gametest::registerListeningScreen(ScreenId::Result);
    finger().tap(kOpenBoard);
    const std::string result = screenSceneName(ScreenId::Result);
    framesUntil([&] { return runningName() == result; }, 120);
    EXPECT_EQ(runningName(), result);
}

TEST_F(BattleTouchTest, FromTheLoadingScreenEachEndingLeavesForTheScreenAfter)
{
    // The real loading and battle screens; the result screen a placeholder.
    struct Registry
    {
        Registry() { clearScreenRegistry(); }
        ~Registry() { clearScreenRegistry(); }
    } registry;
    registerScreen(ScreenId::Loading, &LoadingScene::createScene);
    registerBattleScreen();
    for (const Ending& c : kEndings) {
        SCOPED_TRACE(c.name);
        const std::string nextScene = screenSceneName(c.next);
        game()->gameState = kGameStateBattle;
        prepareBattle(c);
        director->replaceScene(createScreen(ScreenId::Loading));
        const char* battleName = screenSceneName(ScreenId::Battle);
        framesUntil([&] { return runningName() == battleName; }, 240);
        ASSERT_EQ(runningName(), battleName);
        auto* screen = dynamic_cast<BattleScene*>(game()->getBattleScene());
        ASSERT_NE(screen, nullptr);
        playToTheEnd(screen->board, c.partyFalls);
        ASSERT_EQ(screen->board->state, kBoardEnded);
        framesUntil([&] { return screen->canLeave; }, 60);
        finger().tap(kOpenBoard);
        framesUntil([&] { return runningName() == nextScene; }, 120);
        EXPECT_EQ(runningName(), nextScene);
        EXPECT_EQ(game()->getBattleScene(), nullptr);

        director->replaceScene(ember::Scene::create());
        frames(1);
        game()->arenaOpponent.reset();
    }
}

} // namespace
