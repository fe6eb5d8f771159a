// The battle screen opened headless: its layout and the board under it,
// the start banner, the lucky-stage roll, the pause in the background,
// leaving by the pause panel, and a whole stage stepped to its end.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BattleText.h"

namespace {

using battletest::BattleTest;

// These tests set GameData and the save slot first and open the screen afterwards, because its
// labels, banner and waves are settled while it opens. A test that fights several battles in a
// loop resets the stepper at the end of each pass, so that one battle is gone before the settings
// change for the next.
class BattleSceneTest : public BattleTest
{
protected:
    // The texts of the banner's lines (the screen's labels over the
    // backdrop), in order.
    static std::vector<std::string> bannerLines(const BattleScene* screen)
    {
        std::vector<std::string> texts;
        for (const ember::Node* child : screen->getChildren()) {
            // The z-order of 102 is what tells the banner's lines from the screen's other labels.
            // The text check drops children at that depth that carry no text, so an empty result
            // means that no banner line is left.
            if (child->getLocalZOrder() == 102 && !labelText(child).empty()) texts.push_back(labelText(child));
        }
        return texts;
    }
};

TEST_F(BattleSceneTest, OpensWithTheBoardUnderItsDisplay)
{
    user->nickname = "Mira";
    BattleScene* screen = openScreen();
    // The lines below dereference the board, so a missing one has to end the test here.
    ASSERT_NE(screen->board, nullptr);
    EXPECT_EQ(screen->board->getParent(), screen);
    EXPECT_EQ(screen->board->getLocalZOrder(), 0);
    EXPECT_EQ(screen->board->battleScene, screen);
    EXPECT_EQ(screen->board->getPosition(), ember::Vec2(-300, -200));
    EXPECT_EQ(screen->board->cameraPosition, ember::Vec2(-300, -200));
    EXPECT_EQ(game()->sceneId, kSceneBattle);
    EXPECT_EQ(game()->getBattleScene(), screen);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "screen Battle Scene"), 1);
    EXPECT_EQ(screen->maxEther, 700);
    EXPECT_EQ(screen->situationWidth, 176);
    EXPECT_FALSE(screen->canLeave);
    EXPECT_EQ(labelText(screen->mapNameLabel), "Greenmarch 1 - 1");
    EXPECT_EQ(labelText(screen->waveLabel), "9 / 10");
    EXPECT_EQ(labelText(screen->timeLabel), "00:00");
    EXPECT_EQ(labelText(screen->etherLabel), "0/700");
    // A braced list in a range-for needs one element type, hence the casts of these different node
    // classes to their common base.
    for (ember::Node* node : {static_cast<ember::Node*>(screen->noticeBg), static_cast<ember::Node*>(screen->etherGauge),
                              static_cast<ember::Node*>(screen->situationBlue),
                              static_cast<ember::Node*>(screen->situationRed),
                              static_cast<ember::Node*>(screen->pauseToggle),
                              static_cast<ember::Node*>(screen->speedToggle),
                              static_cast<ember::Node*>(screen->potionMenu),
                              static_cast<ember::Node*>(screen->optionLayer)}) {
        EXPECT_NE(node, nullptr);
    }
    EXPECT_EQ(screen->optionLayer->getLocalZOrder(), 200);
    // The situation bar rises to sit above the potion boxes.
    stepper->step(15);
    // 15 frames are a quarter of a second, by which time the rise is over. Where no potion boxes
    // are shown the bar rests at 20 instead, as the endless region and arena test checks.
    EXPECT_EQ(screen->situationBlue->getPosition().y, 100.0f);
}

TEST_F(BattleSceneTest, WithoutItsArtTheScreenOpensAndNamesEveryMissingFile)
{
    // The tests' data folder holds no pictures or sheets at all.
    testing::internal::CaptureStdout();
    BattleScene* screen = openScreen(7, BoardArt::Mode::Full);
    // The capture ends before the first ASSERT, which could otherwise leave the test with stdout
    // still redirected.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->board, nullptr);
    const std::string named[] = {
        "missing sprite sheet \"ui/battleUI.plist\"",
        "missing effect sheet \"effect/etherBall.png\"",
        "missing sprite frame \"noticeBG.png\"",
        "missing sprite frame \"btn_itemBox_n.png\"",
        "missing character map \"ui/numSpr.png\"",
    };
    for (const std::string& line : named) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Once per screen, however often the screen asks for it.
    const std::string frame = "battle: missing sprite frame \"btn_itemBox_n.png\"";
    // The first and the last match at the same position mean that the line is not printed twice.
    EXPECT_EQ(log.find(frame), log.rfind(frame));
    // The stand-ins play the battle as the pictures would.
    runToFight(screen->board);
    killSide(screen->board, kSideEnemy);
    stepper->runUntil([&] { return screen->board->state != kBoardFighting; }, 5);
    // Wave 9 is not the last of the stage's 10, so the fall of its goblin sends the party walking
    // on instead of ending the battle.
    EXPECT_EQ(screen->board->state, kBoardWalking);
}

TEST_F(BattleSceneTest, EndlessRegionAndArenaShowTheirNamesWithoutPotions)
{
    struct Case
    {
        int region;
        bool arena;
        int matchMode;
        const char* mapName;
        const char* waveLabel;
    };
    // The match mode chooses the name only in the arena: the first case also carries mode 1, yet
    // shows its region's name. An arena battle counts as a single wave, whatever wave GameData
    // holds.
    const Case cases[] = {
        {15, false, 1, "Abyss", "9 / 10"},
        {1, true, 1, "Friendly Match", "1 / 1"},
        {1, true, 2, "Ranking Match", "1 / 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapName);
        game()->currentMapIndex = c.region;
        game()->isArenaBattle = c.arena;
        game()->arenaMatchMode = c.matchMode;
        BattleScene* screen = openScreen();
        EXPECT_EQ(labelText(screen->mapNameLabel), c.mapName);
        EXPECT_EQ(labelText(screen->waveLabel), c.waveLabel);
        stepper->step(15);
        EXPECT_EQ(screen->situationBlue->getPosition().y, 20.0f);
        stepper.reset();
    }
}

TEST_F(BattleSceneTest, BannerLasts1Point4SecondsTimesTheDivisorThenTheFightStarts)
{
    struct Case
    {
        float divisor;
        float seconds;
    };
    // The divisor stretches the banner's time, so a smaller one makes it shorter: 1.4 s times 0.5
    // is 0.7 s, and times 2 is 2.8 s.
    const Case cases[] = {{1.0f, 1.4f}, {0.5f, 0.7f}, {2.0f, 2.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor);
        game()->battleSpeed = c.divisor;
        // A clock other than zero shows that the wave's start time is taken from it and is not
        // just a default.
        game()->battleTime = 37;
        BattleScene* screen = openScreen();
        BattleBoard* board = screen->board;
        EXPECT_EQ(game()->waveStartTime, 37) << "the clock the progress saves";
        EXPECT_EQ(bannerLines(screen), (std::vector<std::string>{"Wave 9 Start", "Greenmarch 1 - 1"}));
        // Adding 0.5 rounds to the nearest frame, as the cast alone would cut 83.99 down to 83.
        // The cases give 84, 42 and 168 frames.
        const int frames = static_cast<int>(c.seconds * 60.0f + 0.5f);
        // The start is bracketed, not pinned to one frame: with divisor 1 the board still waits
        // after 82 frames and fights by frame 86, which leaves room for rounding in the summed
        // frame times.
        stepper->step(frames - 2);
        EXPECT_EQ(board->state, kBoardSetUp);
        EXPECT_EQ(board->readinessCount, 1);
        stepper->step(4);
        EXPECT_EQ(board->state, kBoardFighting);
        EXPECT_EQ(board->readinessCount, 0);
        EXPECT_TRUE(bannerLines(screen).empty()) << "the banner lines removed themselves";
        EXPECT_EQ(screen->noticeBg->getOpacity(), 0);
        stepper.reset();
    }
}

TEST_F(BattleSceneTest, BannerSubtitleByRegionAndArena)
{
    user->nickname = "Mira";
    auto rival = std::make_shared<ArenaPlayerInfo>();
    rival->nickname = "Tovan";
    struct Case
    {
        int region;
        bool arena;
        bool opponent;
        const char* title;
        const char* subtitle;
    };
    // Title and subtitle are chosen separately. In the last case the arena gives the title while
    // region 15 gives the subtitle, so the rival's name does not appear. An arena battle with no
    // opponent set falls back to "Enemy".
    const Case cases[] = {
        {1, false, false, "Wave 9 Start", "Greenmarch 1 - 1"},
        {15, false, false, "Wave 9 Start", "Abyss"},
        {1, true, false, "Friendly Match Start", "Mira vs Enemy"},
        {1, true, true, "Friendly Match Start", "Mira vs Tovan"},
        // The region comes first, also in the arena.
        {15, true, true, "Friendly Match Start", "Abyss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        game()->currentMapIndex = c.region;
        game()->isArenaBattle = c.arena;
        game()->arenaMatchMode = 1;
        if (c.opponent) {
            game()->arenaOpponent = rival;
        } else {
            // GameData outlives each pass, so a rival set by an earlier case has to be taken out
            // again.
            game()->arenaOpponent.reset();
        }
        BattleScene* screen = openScreen();
        EXPECT_EQ(bannerLines(screen), (std::vector<std::string>{c.title, c.subtitle}));
        stepper.reset();
    }
    game()->arenaOpponent.reset();
}

TEST_F(BattleSceneTest, OneStageInTwentyOneIsLuckyNeverInTheArena)
{
    // The roll is the battle's first draw, after the board is built: two
    // seeds that roll 0 and two that do not.
    std::vector<std::pair<std::uint32_t, bool>> seeds;
    int luckyFound = 0;
    for (std::uint32_t seed = 1; luckyFound < 2; ++seed) {
        // A generator of the test's own, started from the same seed, makes the draw the board will
        // make, so the expected result is known before the screen opens.
        GameRandom replay(seed);
        const bool lucky = replay.intInRange(0, 20) == 0;
        // Seeds 1 and 2 are kept whatever they roll, later ones only when they are lucky. The
        // search ends with the second lucky seed.
        if (lucky || seeds.size() < 2) seeds.emplace_back(seed, lucky);
        luckyFound += lucky ? 1 : 0;
    }
    for (const auto& [seed, lucky] : seeds) {
        BattleScene* screen = openScreen(seed);
        EXPECT_EQ(screen->board->luckyBattle, lucky) << "seed " << seed;
        // The count pins the roll as the only draw made while opening. Another draw ahead of it
        // would shift the sequence and change which seeds are lucky.
        EXPECT_EQ(screen->board->random.draws(), 1u);
        stepper.reset();
    }

    game()->isArenaBattle = true;
    // The same seeds are used again, because the lucky ones show that the arena leaves the roll
    // out. With unlucky seeds alone the test would pass either way.
    for (const auto& [seed, lucky] : seeds) {
        BattleScene* screen = openScreen(seed);
        EXPECT_FALSE(screen->board->luckyBattle);
        // The arena's one draw is its map.
        EXPECT_EQ(screen->board->random.draws(), 1u);
        stepper.reset();
    }
}

TEST_F(BattleSceneTest, TheBackgroundPausesAFightingBoard)
{
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;
    EXPECT_FALSE(pauseBattleForBackground()) << "not while the first banner runs";
    stepper->runUntil([&] { return board->state == kBoardFighting; }, 200);
    ASSERT_EQ(board->state, kBoardFighting);

    const int clock = game()->battleTime;
    EXPECT_TRUE(pauseBattleForBackground());
    EXPECT_TRUE(screen->optionLayer->isPaused());
    EXPECT_TRUE(ember::Director::getInstance()->isPaused());
    // The step call returns the number of frames that really ran, so 0 shows that the pause held
    // all 120 back.
    EXPECT_EQ(stepper->step(120), 0) << "a paused battle does not run";
    EXPECT_EQ(game()->battleTime, clock);
    // Already paused: it stays paused.
    EXPECT_TRUE(pauseBattleForBackground());
    EXPECT_TRUE(ember::Director::getInstance()->isPaused());

    // The same call pauses and resumes, so each one here has to be paired. Going to the background
    // again, as above, does not toggle.
    screen->optionLayer->pauseGame();
    EXPECT_FALSE(ember::Director::getInstance()->isPaused());
    EXPECT_EQ(stepper->step(120), 120);
    EXPECT_GT(game()->battleTime, clock);
    // While paused the panel cannot be opened.
    screen->optionLayer->pauseGame();
    screen->optionLayer->showOption(true, false);
    EXPECT_FALSE(screen->optionLayer->isShown());
    // The director is shared by the whole process, so the pause is lifted before the test ends.
    screen->optionLayer->pauseGame();
}

TEST_F(BattleSceneTest, LeavingByThePausePanelStoresTheBattle)
{
    BattleScene* screen = openScreen();
    stepper->runUntil([&] { return screen->board->state == kBoardFighting; }, 200);
    // Each value set here is different, so that it can be recognised in the record: 250 comes back
    // as boardEtherA, 40 as boardEtherB, 20 as the first unit's value, and the disabled skills as
    // its false flag.
    screen->board->playerEther = 250;
    screen->board->battleGold = 40;
    screen->board->units.at(0)->battle.contribution = 20;
    screen->board->units.at(0)->skillsEnabled = false;
    // The panel stood open when the game went to the background, which
    // paused the fight; the way out lifts the pause, so that its fade runs.
    screen->optionLayer->showOption(true, false);
    ASSERT_TRUE(pauseBattleForBackground());

    screen->optionLayer->leaveBattle(kGameStateWorldMap);
    EXPECT_FALSE(screen->optionLayer->isPaused());
    EXPECT_FALSE(ember::Director::getInstance()->isPaused());
    EXPECT_NE(ember::Director::getInstance()->getNextScene(), nullptr);
    EXPECT_EQ(game()->gameState, kGameStateWorldMap);
    ASSERT_TRUE(user->hasBattleProgress());
    const TempData& saved = *user->tempData;
    EXPECT_EQ(saved.region, 1);
    EXPECT_EQ(saved.wave, 9);
    EXPECT_EQ(saved.boardEtherA, 250);
    EXPECT_EQ(saved.boardEtherB, 40);
    // The party survives; the enemy does not go into the record.
    ASSERT_EQ(saved.units.size(), 2u);
    EXPECT_EQ(saved.units[0].unitId, 10001);
    EXPECT_EQ(saved.units[0].value, 20);
    EXPECT_FALSE(saved.units[0].flag);
    EXPECT_EQ(saved.units[0].linkedSide, 2) << "the home tile's column";
    EXPECT_EQ(saved.units[0].linkedUnitId, 7) << "and row";

    // Written at once: a fresh start of the game finds it.
    UserData::destroyInstance();
    user = UserData::getInstance();
    EXPECT_TRUE(user->hasBattleProgress());
    EXPECT_EQ(user->tempData->boardEtherA, 250);
}

TEST_F(BattleSceneTest, FixtureStageRunsHeadlessToItsEndAndHashesTheSameFromOneSeed)
{
    // The checks inside are EXPECTs because an ASSERT returns without a value, which a lambda
    // returning the hash cannot do.
    auto play = [&](std::uint32_t seed) {
        // The last run left GameData at wave 10 with its clock advanced. Both go back to the
        // start, or the second run would begin from a different state and its hash could not
        // match.
        game()->currentWave = 9;
        game()->battleTime = 0;
        // Each run starts a new battle, not the one the last run stored.
        user->tempData = std::make_unique<TempData>();
        BattleScene* screen = openScreen(seed);
        BattleBoard* board = screen->board;
        for (Unit* unit : board->units) unit->specialSkill = kSpecialEtherGeneration;
        for (int wave = 9; wave <= 10; ++wave) {
            stepper->runUntil([&] { return board->state == kBoardFighting; }, 1000);
            EXPECT_EQ(board->state, kBoardFighting) << "wave " << wave;
            EXPECT_EQ(game()->currentWave, wave);
            // Five seconds of real fighting let the seed's draws shape the state before the
            // enemies are removed.
            stepper->step(300);
            killSide(board, kSideEnemy);
            // One frame lets the board notice the fallen side and leave the fighting state.
            // Without it the next pass could take the old wave's fight for the new one.
            stepper->step();
        }
        stepper->runUntil([&] { return board->state == kBoardEnded; }, 10);
        EXPECT_EQ(board->state, kBoardEnded);
        // The way out opens with the "next" notice, 0.6 s after the end.
        stepper->runUntil([&] { return screen->canLeave; }, 40);
        EXPECT_TRUE(screen->canLeave);
        // The hash is read while the stepper still holds the battle, as the reset below destroys
        // both.
        const std::uint64_t hash = stepper->hash();
        stepper.reset();
        return hash;
    };
    const std::uint64_t first = play(2024);
    EXPECT_EQ(play(2024), first);
    // A different seed has to change the hash, which shows that the match above does not come from
    // a hash blind to the battle.
    EXPECT_NE(play(2025), first);
}

} // namespace
