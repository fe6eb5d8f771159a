// The four endings of a battle on the screen stepped headless: each reached
// by playing the tests' stage, with its sounds, notices, achievements and
// the way out; a ranking match reported to a server of the test's own on
// 127.0.0.1 and the points it answers shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../arena/ArenaTestSupport.h"
#include "BattleTestSupport.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/EventKeyboard.h"
#include "ember/platform/UserDefault.h"
#include "game/arena/ArenaClient.h"
#include "game/battle/screen/BattleExit.h"
#include "game/model/ArenaRecords.h"
#include "game/model/CampaignTables.h"
#include "game/model/Stages.h"
#include "game/platform/GameKitHelper.h"
#include "game/platform/GameKitWrapper.h"
#include "game/platform/GameServiceNames.h"
#include "game/platform/LocalGameService.h"
#include "game/platform/PlatformServices.h"
#include "game/result/BattleRewards.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BattleText.h"
#include "game/ui/OptionLayer.h"

namespace {

using namespace std::chrono_literals;
using battletest::BattleTest;

class BattleEndingsTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        game()->isEndViberator = true;
    }

    // An arena opponent of one soldier.
    void meetOpponent(const std::string& nickname)
    {
        auto opponent = std::make_shared<ArenaPlayerInfo>();
        opponent->nickname = nickname;
        opponent->units = {battletest::record(1, 20001, 5)};
        game()->isArenaBattle = true;
        game()->arenaOpponent = opponent;
    }

    // Plays on until the board ends: the enemies of every wave fall, or the
    // party does. The calls on the device are those of the ending only.
    void playToTheEnd(BattleBoard* board, bool partyFalls)
    {
        for (int wave = 0; wave < 5 && board->state != kBoardEnded; ++wave) {
            stepper->runUntil([&] { return board->state == kBoardFighting; }, 1000);
            ASSERT_EQ(board->state, kBoardFighting);
            services.calls.clear();
            killSide(board, partyFalls ? kSidePlayer : kSideEnemy);
            stepper->runUntil([&] { return board->state != kBoardFighting; }, 5);
            stepper->runUntil([&] { return board->state == kBoardFighting || board->state == kBoardEnded; }, 1000);
        }
        ASSERT_EQ(board->state, kBoardEnded);
    }

    // The frames until the "next" notice opens the way out.
    int framesUntilLeave(BattleScene* screen, int limit = 400)
    {
        return stepper->runUntil([&] { return screen->canLeave; }, limit);
    }

    static int childrenAt(const ember::Node* parent, int z)
    {
        int count = 0;
        for (const ember::Node* child : parent->getChildren()) count += child->getLocalZOrder() == z ? 1 : 0;
        return count;
    }

    // The back key as the platform hands it over (a view enables the
    // dispatcher; there is none here).
    static void pressBack()
    {
        ember::EventDispatcher* dispatcher = ember::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        ember::EventKeyboard back(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        dispatcher->dispatchEvent(&back);
    }
};

TEST_F(BattleEndingsTest, EachEndingIsReachedByPlayingAndRunsItsSequence)
{
    struct Case
    {
        const char* name;
        bool arena;
        bool partyFalls;
        std::int32_t gameState;
        bool cleared;
        // What the device is asked at the end, then once the notice shows.
        std::vector<std::string> atTheEnd;
        std::vector<std::string> withTheNotice;
    };
    const Case cases[] = {
        {"stage cleared", false, false, kGameStateWorldMap, true, {"vibrate", "unlock allAliveClear"},
         {"effect sound/se_dungeonClear.wav"}},
        {"party wiped out", false, true, kGameStateWorldMap, false, {"vibrate", "effect sound/se_defeat.mp3"}, {}},
        {"arena won", true, false, kGameStateArena, false, {"effect sound/voice_Win.wav"},
         {"effect sound/se_dungeonClear.wav"}},
        {"arena lost", true, true, kGameStateArena, false, {"effect sound/voice_Lose.wav"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->isArenaBattle = false;
        game()->stageCleared = false;
        game()->gameState = kGameStateBattle;
        game()->itemPackCount = 2;
        user->tempData = std::make_unique<TempData>();
        if (c.arena) meetOpponent("Tovan");
        BattleScene* screen = openScreen();
        BattleBoard* board = screen->board;
        // One pack still lies on the board at the end.
        ember::Sprite* pack = ember::Sprite::create();
        board->addChild(pack);
        board->itemPacks.pushBack(pack);
        if (c.arena) screen->optionLayer->showOption(true, false);

        playToTheEnd(board, c.partyFalls);
        EXPECT_EQ(services.calls, c.atTheEnd);
        EXPECT_EQ(game()->gameState, c.gameState);
        EXPECT_EQ(game()->stageCleared, c.cleared);
        EXPECT_FALSE(screen->optionLayer->isShown());
        EXPECT_EQ(childrenAt(screen, 1000), 1) << "the notice";
        EXPECT_FALSE(screen->canLeave);

        // The notice fades in after 0.5 s in 0.1 s; then the "next" notice
        // blinks and a tap may leave.
        services.calls.clear();
        const int frames = framesUntilLeave(screen);
        EXPECT_NEAR(frames, 37, 2);
        EXPECT_EQ(services.calls, c.withTheNotice);
        EXPECT_EQ(childrenAt(screen, 1001), 1) << "the next notice";
        if (c.arena) {
            EXPECT_EQ(game()->battleTime, 0);
            EXPECT_EQ(board->itemPacks.size(), 1u) << "the arena leaves packs alone";
        } else {
            EXPECT_EQ(game()->itemPackCount, 3);
            EXPECT_TRUE(board->itemPacks.empty());
        }
        // A stage's end is on disk from the banner on; the arena keeps none.
        EXPECT_EQ(user->hasEndedBattle(), !c.arena);
        EXPECT_FALSE(user->hasBattleProgress());

        // The display went away.
        stepper->step(15);
        EXPECT_EQ(screen->situationBlue->getPosition().y, -200.0f);
        EXPECT_EQ(screen->situationRed->getPosition().y, -200.0f);
        EXPECT_EQ(screen->situationCursor->getOpacity(), 0);
        for (ember::Node* child : screen->potionMenu->getChildren()) {
            // From the bottom edge, 400 down.
            EXPECT_EQ(child->getPosition().y, -400.0f);
            EXPECT_FALSE(dynamic_cast<ember::MenuItem*>(child)->isEnabled());
        }
        stepper.reset();
        game()->arenaOpponent.reset();
    }
}

// Killed while the end banner shows, won or lost: the next start finds the
// battle ended, not one to fight again, shows the result the game would
// have shown and grants it once.
TEST_F(BattleEndingsTest, GameKilledAtTheEndBannerShowsTheSameResultAndGrantsItOnce)
{
    constexpr double kGoldBefore = 1000;
    // No packs are picked up; the shops' values take the lowest draw.
    const RewardDraw lowestDraw = [](int low, int) { return low; };
    const std::string battleFolder = dir.file("save");
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "stage cleared" : "party wiped out");
        const std::string killedFolder = dir.file(cleared ? "killed-cleared" : "killed-lost");
        setSaveFolder(battleFolder);
        user = UserData::getInstance();
        user->gold = kGoldBefore;
        user->tempData = std::make_unique<TempData>();
        ASSERT_TRUE(user->save(kSaveKindSlot));
        game()->setCurrentMapIndex(1);
        game()->currentStage = 1;
        game()->currentWave = 9;
        game()->battleSpeed = 1.0f;
        game()->stageCleared = false;
        game()->gameState = kGameStateBattle;
        BattleScene* screen = openScreen();
        playToTheEnd(screen->board, !cleared);
        // The banner has just started: the folder as a kill now leaves it.
        std::filesystem::copy(battleFolder, killedFolder, std::filesystem::copy_options::recursive);

        // Not killed: the result the game goes on to show.
        framesUntilLeave(screen);
        stepper.reset();
        auto shown = std::make_unique<BattleRewards>(lowestDraw, false);
        const std::int32_t gold = shown->rewardGold();
        const std::int32_t points = shown->rewardPoints();
        const std::int32_t waves = shown->wavesCleared();
        const std::int32_t seconds = shown->battleSeconds();
        ASSERT_GT(gold, 0);
        shown.reset();

        // Killed: the next start reads the copy.
        GameData::destroyInstance();
        UserData::destroyInstance();
        setSaveFolder(killedFolder);
        user = UserData::getInstance();
        EXPECT_FALSE(user->hasBattleProgress()) << "no battle to fight again";
        ASSERT_TRUE(user->hasEndedBattle());
        EXPECT_EQ(user->getGold(), kGoldBefore);
        user->restoreEndedBattle();
        EXPECT_EQ(game()->stageCleared, cleared);
        auto again = std::make_unique<BattleRewards>(lowestDraw, false);
        EXPECT_EQ(again->rewardGold(), gold);
        EXPECT_EQ(again->rewardPoints(), points);
        EXPECT_EQ(again->wavesCleared(), waves);
        EXPECT_EQ(again->battleSeconds(), seconds);
        EXPECT_EQ(again->nextStageOpen(), cleared);
        again->buildRankedUnits();
        again->grant();
        EXPECT_EQ(again->leave(ResultButton::WorldMap), ResultExit::Loading);
        again.reset();
        for (int start = 0; start < 2; ++start) {
            UserData::destroyInstance();
            user = UserData::getInstance();
            EXPECT_FALSE(user->hasEndedBattle());
            EXPECT_FALSE(user->hasBattleProgress());
            EXPECT_EQ(user->getGold(), kGoldBefore + gold) << "granted once";
        }
        UserData::destroyInstance();
    }
}

TEST_F(BattleEndingsTest, ClearReportsTheLastStagesAndAWholeParty)
{
    const int lastRegion = 14;
    const int lastStage = getRegionStageCount(lastRegion);
    ASSERT_EQ(getStageIndex(lastRegion, lastStage), 84);
    struct Case
    {
        const char* name;
        int region;
        int stage;
        const char* formation;  // "party", "one fallen", "missing", "empty"
        bool vibration;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"first stage", 1, 1, "party", true, {"vibrate", "unlock allAliveClear"}},
        {"a unit fell", 1, 1, "one fallen", true, {"vibrate"}},
        {"a unit is missing", 1, 1, "missing", true, {"vibrate"}},
        {"empty formation", 1, 1, "empty", false, {"unlock allAliveClear"}},
        {"stage 83", lastRegion, lastStage - 1, "party", false, {"unlock allAliveClear"}},
        {"stage 84", lastRegion, lastStage, "party", false, {"unlock destroyMeteorDragon", "unlock allAliveClear"}},
        {"endless region", 15, 1, "one fallen", false, {"unlock destroyMeteorDragon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleScene* screen = openScreen();
        // Only the ending reads these.
        game()->currentMapIndex = c.region;
        game()->currentStage = c.stage;
        game()->isEndViberator = c.vibration;
        const std::string formation = c.formation;
        auto& entries = user->formations[user->currentFormation];
        const auto kept = entries;
        if (formation == "one fallen") screen->board->units.at(1)->takeDamage(100000);
        if (formation == "missing") entries.push_back({1, 10099, 2, 2});
        if (formation == "empty") entries.clear();
        services.calls.clear();
        screen->battleEndClear();
        EXPECT_EQ(services.calls, c.calls);
        entries = kept;
        stepper.reset();
    }
}

TEST_F(BattleEndingsTest, AClearsAchievementsReachTheLocalGameService)
{
    ember::UserDefault::getInstance()->setStringForKey(kSettingApplicationId, "com.example.ostrevan");
    GameKitHelper::destroyInstance();
    PlatformServices platform;
    setGameServices(&platform);
    GameKitWrapper().authenticateLocalPlayer();

    BattleScene* screen = openScreen();
    // The last stage of the last region (only the ending reads it).
    game()->currentMapIndex = 14;
    game()->currentStage = getRegionStageCount(14);
    BattleBoard* board = screen->board;
    for (int wave = 9; wave <= 10; ++wave) {
        runToFight(board);
        killSide(board, kSideEnemy);
        stepper->runUntil([&] { return board->state != kBoardFighting; }, 5);
    }
    stepper->runUntil([&] { return board->state == kBoardEnded; }, 10);
    ASSERT_EQ(board->state, kBoardEnded);

    const GameServiceRecord record = LocalGameService::load();
    EXPECT_EQ(record.achievements, (std::map<std::string, float>{{"com.example.ostrevan.allAliveClear", 100.0f},
                                                                  {"com.example.ostrevan.destroyMeteorDragon", 100.0f}}));
    stepper.reset();
    setGameServices(&services);
    GameKitHelper::destroyInstance();
}

// Once a battle has ended, whichever way, the pause (button and back key)
// and the speed button work as during the fight, and the steps of the end
// that start later follow the new speed; but nothing leaves the battle
// except its own way out: the settings panel closes with its question and
// stays shut, its leave is refused, and nothing is stored as a battle to
// fight on. The way out is taken paused too.
TEST_F(BattleEndingsTest, AfterTheEndThePauseAndSpeedWorkAndOnlyItsOwnWayOutLeaves)
{
    struct Case
    {
        const char* name;
        bool arena;
        bool partyFalls;
        std::int32_t gameState;
        ScreenId next;
    };
    const Case cases[] = {
        {"stage cleared", false, false, kGameStateWorldMap, ScreenId::Result},
        {"party wiped out", false, true, kGameStateWorldMap, ScreenId::Result},
        {"arena won", true, false, kGameStateArena, ScreenId::Loading},
        {"arena lost", true, true, kGameStateArena, ScreenId::Loading},
    };
    ember::Director* director = ember::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->isArenaBattle = false;
        game()->setBattleSpeed(1.0f);
        if (c.arena) meetOpponent("Tovan");
        BattleScene* screen = openScreen();
        auto* panel = dynamic_cast<OptionLayer*>(screen->optionLayer);
        ASSERT_NE(panel, nullptr);
        runToFight(screen->board);
        // The settings panel stood open at the end, asking whether to leave.
        panel->showOption(true, false);
        panel->worldMapCallback(nullptr);
        ASSERT_NE(panel->question(), nullptr);
        playToTheEnd(screen->board, c.partyFalls);
        EXPECT_FALSE(panel->isShown());
        EXPECT_EQ(panel->question(), nullptr);
        ASSERT_FALSE(screen->canLeave);

        // The pause button pauses the ended battle under the overlay: the
        // end stands still.
        screen->pauseToggle->activate();
        EXPECT_TRUE(panel->isPaused());
        EXPECT_TRUE(director->isPaused());
        EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 1u);
        EXPECT_EQ(panel->pauseBackdrop()->getOpacity(), 255);
        EXPECT_EQ(stepper->step(60), 0);
        // The speed changes while paused, and is kept.
        screen->speedToggle->activate();
        EXPECT_EQ(screen->speedToggle->getSelectedIndex(), 1u);
        EXPECT_EQ(game()->battleSpeed, 0.5f);
        EXPECT_EQ(ember::UserDefault::getInstance()->getFloatForKey(kSettingBattleSpeed, -1.0f), 0.5f);
        screen->pauseToggle->activate();
        EXPECT_FALSE(director->isPaused());
        EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 0u);
        // The back key pauses before the way out opens, and lifts it again;
        // the button's picture follows.
        pressBack();
        EXPECT_TRUE(director->isPaused());
        EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 1u);
        pressBack();
        EXPECT_FALSE(director->isPaused());
        EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 0u);
        EXPECT_FALSE(pauseBattleForBackground()) << "the background pauses a fight only";

        // Nothing but the ending's own way out leaves. (The case before
        // left its fade pending on the director.)
        ember::Scene* pending = director->getNextScene();
        panel->toggleOption();
        EXPECT_FALSE(panel->isShown());
        panel->leaveBattle(kGameStateTitle);
        EXPECT_EQ(game()->gameState, c.gameState);
        EXPECT_EQ(director->getNextScene(), pending);
        EXPECT_FALSE(user->hasBattleProgress()) << "an ended battle is not stored to be fought on";

        // The "next" notice starts after the speed change: it blinks at the
        // new speed, from clear to whole in 0.25 s (at the old one, half
        // way by then).
        framesUntilLeave(screen);
        ASSERT_TRUE(screen->canLeave);
        ember::Node* next = screen->getChildByName("battle.next");
        ASSERT_NE(next, nullptr);
        stepper->step(15);
        EXPECT_GT(next->getOpacity(), 200);

        // Paused, the back key still leaves, and lifts the pause for the
        // fade.
        screen->pauseToggle->activate();
        ASSERT_TRUE(director->isPaused());
        pressBack();
        EXPECT_FALSE(director->isPaused());
        EXPECT_FALSE(screen->canLeave);
        auto* fade = dynamic_cast<ember::TransitionScene*>(director->getNextScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_NE(fade, pending);
        EXPECT_EQ(fade->getInScene()->getName(), screenSceneName(c.next));
        EXPECT_EQ(game()->gameState, c.gameState);
        EXPECT_FALSE(user->hasBattleProgress());
        stepper.reset();
        game()->arenaOpponent.reset();
    }
    game()->setBattleSpeed(1.0f);
}

// The steps of an ending last their times at the battle's speed: the end
// notice (0.5 s, then a fade of 0.1 s) and a ranking match's points (the
// way out 5.5 s after they start, the change gone after 6 s).
TEST_F(BattleEndingsTest, TheEndsStepsFollowTheSpeedDivisor)
{
    for (const float divisor : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(divisor);
        game()->setBattleSpeed(divisor);
        BattleScene* screen = openScreen();
        playToTheEnd(screen->board, false);
        EXPECT_NEAR(framesUntilLeave(screen), 36 * divisor + 1, 2) << "the notice";

        screen->canLeave = false;
        screen->showBattleArenaPoint();
        ember::Node* points = screen->getChildren().back();
        EXPECT_NEAR(framesUntilLeave(screen, 800), 330 * divisor, 3) << "the points";
        stepper->step(static_cast<int>(30 * divisor) + 2);
        EXPECT_EQ(points->getChildByName("battle.points.change")->getOpacity(), 0) << "the change went";
        EXPECT_EQ(points->getChildByName("battle.points.after")->getOpacity(), 255);
        EXPECT_EQ(points->getChildByName("battle.points.before")->getOpacity(), 255);
        stepper.reset();
    }
    game()->setBattleSpeed(1.0f);
}

TEST_F(BattleEndingsTest, BackKeyPausesClosesTheOptionsOrLeavesAfterTheEnd)
{
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;
    runToFight(board);
    ember::Director* director = ember::Director::getInstance();

    pressBack();
    EXPECT_TRUE(screen->optionLayer->isPaused());
    EXPECT_TRUE(director->isPaused());
    pressBack();
    EXPECT_FALSE(director->isPaused());

    screen->optionLayer->showOption(true, false);
    pressBack();
    EXPECT_FALSE(screen->optionLayer->isShown());
    EXPECT_FALSE(director->isPaused());

    // After the end the key still pauses until the notice shows; then it
    // leaves.
    killSide(board, kSidePlayer);
    stepper->runUntil([&] { return board->state == kBoardEnded; }, 5);
    pressBack();
    EXPECT_TRUE(director->isPaused());
    pressBack();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(director->getNextScene(), nullptr);
    framesUntilLeave(screen);
    services.calls.clear();
    pressBack();
    EXPECT_FALSE(screen->canLeave);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav"}));
    auto* fade = dynamic_cast<ember::TransitionScene*>(director->getNextScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
    EXPECT_EQ(fade->getInScene()->getName(), screenSceneName(ScreenId::Result));
    // Every listener went: nothing reaches the screen any more.
    pressBack();
    EXPECT_EQ(services.calls.size(), 1u);
}

// The end of a ranking match goes to the ranking server, whose answer shows
// the points; a friendly match reports nothing.
class RankingMatchEndTest : public BattleEndingsTest
{
protected:
    void SetUp() override
    {
        BattleEndingsTest::SetUp();
        // The arena's client takes the report, as the arena's screen
        // registration installs it in the game.
        installArenaMatchReporter();
        // The server is local: a proxy from the environment must not step in.
        ::setenv("no_proxy", "*", 1);
        // The director's reset ends the HTTP client only through an enabled
        // dispatcher.
        ember::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        server.script("/battle_end_modify",
                      {200, R"({"error":"0","win":"4","defeat":"4","point":"1225","gain_point":"25"})", ""});
        game()->arenaServerAddress = server.url("/");
        user->arenaAccountId = "acct-7";
        user->arenaStanding.wins = 3;
        user->arenaStanding.defeats = 4;
        user->arenaStanding.points = 1200;
        meetOpponent("a b&c");
    }

    // Steps the battle in real time until `done` or the time limit.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            stepper->step();
            std::this_thread::sleep_for(200us);
        }
        return done();
    }

    arenatest::ScriptedServer server;
};

TEST_F(RankingMatchEndTest, TheResultGoesToTheServerByteForByteAndItsPointsShow)
{
    struct Case
    {
        bool won;
        const char* result;
    };
    for (const Case& c : {Case{true, "1"}, Case{false, "2"}}) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        game()->arenaMatchMode = kArenaRankingMatch;
        user->arenaStanding.wins = 3;
        user->arenaStanding.defeats = 4;
        user->arenaStanding.points = 1200;
        const std::size_t sent = server.requests().size();
        BattleScene* screen = openScreen();
        playToTheEnd(screen->board, !c.won);

        ASSERT_TRUE(stepUntil([&] { return childrenAt(screen, 1001) > 0; })) << "the points show";
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), sent + 1);
        EXPECT_EQ(requests.back().path, "/battle_end_modify");
        EXPECT_EQ(requests.back().body, std::string(R"({"account":"acct-7","battle_result":")") + c.result +
                                            R"(","opponent_nickname":"a%20b%26c","old_win":"3","old_defeat":"4",)"
                                            R"("old_point":"1200"})");
        EXPECT_FALSE(screen->canLeave) << "the way out waits for the points";

        // Before, gained, after; the way out opens 5.5 s after they come.
        ember::Node* panel = nullptr;
        for (ember::Node* child : screen->getChildren()) {
            if (child->getLocalZOrder() == 1001) panel = child;
        }
        ASSERT_NE(panel, nullptr);
        // "1200 -> + 25 -> 1225": the three figures, nothing else.
        std::vector<std::string> texts;
        for (const char* name : {"battle.points.before", "battle.points.change", "battle.points.after"}) {
            const ember::Node* figure = panel->getChildByName(name);
            ASSERT_NE(figure, nullptr) << name;
            texts.push_back(labelText(figure));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"1200", "+ 25", "1225"}));
        EXPECT_EQ(panel->getChildrenCount(), 3u);
        // (The win notice ends meanwhile, whichever comes first.)
        stepper->step(40);
        EXPECT_FALSE(screen->canLeave);
        services.calls.clear();
        const int frames = 40 + framesUntilLeave(screen);
        EXPECT_NEAR(frames, 330, 3);
        EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_select.wav", "effect sound/se_ring.wav",
                                                            "effect sound/se_select.wav"}));
        stepper.reset();
    }
}

TEST_F(RankingMatchEndTest, GainedPointsShowASignOnlyWhenAboveZero)
{
    struct Case
    {
        int gained;
        const char* shown;
    };
    // A loss keeps its minus sign.
    const Case cases[] = {{25, "+ 25"}, {1, "+ 1"}, {0, "0"}, {-12, "-12"}};
    BattleScene* screen = openScreen();
    for (const Case& c : cases) {
        user->arenaStanding.gainedPoints = c.gained;
        screen->showBattleArenaPoint();
        const ember::Node* panel = screen->getChildren().back();
        const ember::Node* change = panel->getChildByName("battle.points.change");
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(labelText(change), c.shown);
        EXPECT_EQ(change->getColor(), ember::Color3B(3, 211, 255));
    }
}

TEST_F(RankingMatchEndTest, AMatchNotReportedOpensTheWayOutAtOnce)
{
    struct Case
    {
        const char* name;
        std::int32_t matchMode;
        const char* account;
    };
    const Case cases[] = {
        {"friendly match", kArenaFriendlyMatch, "acct-7"},
        // Nothing can be reported, so no answer would ever come.
        {"ranking match without an account", kArenaRankingMatch, kNoArenaAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->arenaMatchMode = c.matchMode;
        user->arenaAccountId = c.account;
        BattleScene* screen = openScreen();
        playToTheEnd(screen->board, false);
        EXPECT_NEAR(framesUntilLeave(screen), 37, 2);
        EXPECT_TRUE(server.requests().empty());
        stepper.reset();
    }
}

// ... and says, where the points would have shown, that it was not counted.
TEST_F(RankingMatchEndTest, AMatchTheServerDoesNotCountStillOpensTheWayOut)
{
    struct Case
    {
        const char* name;
        arenatest::ScriptedServer::Reply reply;
        bool serverGone;
    };
    const Case cases[] = {
        {"refused", {200, R"({"error":"1"})", ""}, false},
        {"server error", {500, "", ""}, false},
        {"not JSON", {200, "<html>", ""}, false},
        {"a total missing", {200, R"({"error":"0","win":"4","defeat":"4","point":"1225"})", ""}, false},
        {"no reply: the server is gone", {}, true},
    };
    game()->arenaMatchMode = kArenaRankingMatch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("/battle_end_modify", c.reply);
        game()->arenaServerAddress =
            c.serverGone ? "http://127.0.0.1:" + std::to_string(arenatest::closedPort()) + "/" : server.url("/");
        const std::size_t sent = server.requests().size();
        BattleScene* screen = openScreen();
        playToTheEnd(screen->board, false);
        ASSERT_TRUE(stepUntil([&] { return screen->canLeave; })) << "the screen could never be left";
        EXPECT_EQ(server.requests().size(), c.serverGone ? sent : sent + 1);
        EXPECT_EQ(user->arenaStanding.points, 1200) << "no points shown or stored";
        const ember::Node* notCounted = screen->getChildByName("arena.match.notCounted");
        ASSERT_NE(notCounted, nullptr) << "the screen says the match was not counted";
        EXPECT_EQ(notCounted->getLocalZOrder(), 1001);
        const ember::Size visible = screen->visibleSize;
        EXPECT_EQ(notCounted->getPosition(), ember::Vec2(visible.width / 2, visible.height / 2 - 135));
        ASSERT_EQ(notCounted->getChildrenCount(), 1u);
        EXPECT_EQ(labelText(notCounted->getChildren().at(0)), game()->getLocalString(21383));
        for (const ember::Node* child : screen->getChildren()) {
            EXPECT_EQ(child->getChildrenCount() == 3 && child->getLocalZOrder() == 1001, false) << "no point panel";
        }
        stepper.reset();
    }
}

} // namespace
