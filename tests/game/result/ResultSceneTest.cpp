// The result screen after a battle whose progress is in the battle file:
// the reveal drawn frame by frame with and without a tap, the leaving
// buttons' places and where each leads, the formation screen's return that
// grants nothing again, a save that fails, and a game closed on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ResultScreenTestSupport.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/TransitionFade.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/text/Label.h"
#include "ember/platform/UserDefault.h"
#include "game/app/GameScreens.h"
#include "game/model/CampaignTables.h"
#include "game/party/FormationScene.h"
#include "game/result/ResultLayout.h"
#include "game/ui/BattleText.h"
#include "game/ui/PopupLayer.h"

namespace {

using resulttest::kClearGold;
using resulttest::kClearPoints;
using resulttest::kGoldBefore;
using resulttest::kStartingItems;
using ember::Vec2;

// Runs the result screen from its opening to the screen its buttons lead to, and checks what is
// shown, granted and saved on the way. The screen moves through numbered steps: waiting, waves,
// gold, points, packs, units, buttons in, ready. The grant happens in memory at the end of the
// units step; the save file is written when a leaving button is pressed. Tests advance with
// frames() and framesUntil(), read sounds and screen reports from the services' call list, and
// compare the user in memory with the slot on disk.
class ResultSceneTest : public resulttest::ResultScreenTest
{
protected:
    // Counts exact matches since the list was last cleared, so a test that checks one phase clears
    // it first.
    int countCalls(const std::string& call) const
    {
        return static_cast<int>(std::count(services.calls.begin(), services.calls.end(), call));
    }

    // Frames until the step changes; the frames run.
    int framesInStep(ResultScene* screen)
    {
        const int step = screen->step;
        return framesUntil([&] { return screen->step != step; }, 1000);
    }
};

TEST_F(ResultSceneTest, TheGameRegistersTheScreenTheBattleLeavesFor)
{
    // The registry is emptied first, so the screen can open only if registerGameScreens() itself
    // registers it.
    clearScreenRegistry();
    registerGameScreens();
    EXPECT_NE(openResult(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getName(), "Result Scene");
}

TEST_F(ResultSceneTest, TheRevealCountsUpFrameByFrame)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(game()->sceneId, kSceneResult);
    EXPECT_EQ(countCalls("screen Result Scene"), 1);
    EXPECT_EQ(screen->packSprites.size(), 2u);

    // The screen fades in for two seconds before the reveal starts, in
    // the frame that ends the fade.
    const int fadeIn = framesInStep(screen);
    // Two seconds at 60 frames each, give or take two for where the first frame falls.
    EXPECT_NEAR(fadeIn, 120, 2);
    ASSERT_EQ(screen->step, kResultWaves);

    // The gauge grows 4 px a frame: 15 waves of 24 px in 91 frames.
    std::vector<float> heights{screen->waveGauge->getContentSize().height};
    // Starts at 1 because the frame that ended the fade already counts as a gauge frame. It drew
    // height 0, which is heights[0]; 90 more frames of 4 px bring 360.
    int gaugeFrames = 1;
    // The limit keeps a reveal that never moves on from hanging the test.
    while (screen->step == kResultWaves && gaugeFrames < 200) {
        frames(1);
        ++gaugeFrames;
        heights.push_back(screen->waveGauge->getContentSize().height);
    }
    EXPECT_EQ(gaugeFrames, 91);
    EXPECT_EQ(heights[0], 0);
    EXPECT_EQ(heights[1], 4);
    EXPECT_EQ(heights[89], 356);
    EXPECT_EQ(heights[90], 360);
    EXPECT_EQ(labelText(screen->waveLabel), "15");
    EXPECT_EQ(labelText(screen->timeLabel), "5:00");
    // The gauge hangs from its top and grows downward; the cursor rides on
    // its foot, which a whole stage brings 360 below where it started.
    EXPECT_EQ(screen->waveGauge->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(screen->waveGauge->getTextureRect(), ember::Rect(0, 0, 64, 360));
    // The start is (111, 480) on this screen, so the cursor ends at (111, 120).
    EXPECT_EQ(screen->waveCursor->getPosition(), Vec2(480 - 369, 640 - 160 - 360));

    // Gold counts up by the steps of its table, then rings.
    services.calls.clear();
    std::vector<std::int32_t> gold;
    // The label is read after each frame, so the frame that leaves the step is recorded too. That
    // is why the total appears twice at the end, at 32 and 33.
    while (screen->step == kResultGold && gold.size() < 100) {
        frames(1);
        gold.push_back(std::stoi(labelText(screen->goldLabel)));
    }
    ASSERT_EQ(gold.size(), 34u) << "33 steps, then the frame that ends the count";
    EXPECT_EQ(gold[0], 2864);
    // 17880 is counted as six steps of 2864, ten of 64, thirteen of 4 and four of 1. Index 5 is
    // therefore the last large step (17184), 16 the first step of 4 (17828) and 29 the first step
    // of 1 (17877).
    EXPECT_EQ(gold[5], 6 * 2864);
    EXPECT_EQ(gold[6], 6 * 2864 + 64);
    EXPECT_EQ(gold[16], 6 * 2864 + 640 + 4);
    EXPECT_EQ(gold[29], kClearGold - 3);
    EXPECT_EQ(gold[32], kClearGold);
    EXPECT_EQ(gold[33], kClearGold);
    EXPECT_EQ(countCalls("effect sound/se_ring.wav"), 1);

    // Rank points: twelve steps of 4, two of 1.
    std::vector<std::int32_t> points;
    while (screen->step == kResultPoints && points.size() < 100) {
        frames(1);
        points.push_back(std::stoi(labelText(screen->pointLabel)));
    }
    ASSERT_EQ(points.size(), 15u);
    EXPECT_EQ(points[0], 4);
    EXPECT_EQ(points[11], 48);
    EXPECT_EQ(points[13], kClearPoints);
    // The list was not cleared after the gold, so this is the gold's ring and the points' one.
    EXPECT_EQ(countCalls("effect sound/se_ring.wav"), 2);

    // A pack opens every 12 frames, its icon where the pack stood.
    ASSERT_EQ(screen->step, kResultPacks);
    EXPECT_EQ(framesUntil([&] { return countCalls("effect sound/se_cancel.wav") == 1; }, 100), 12);
    const Item* first = screen->rewards->rewardItems().at(0);
    EXPECT_EQ(first->icon->getParent(), screen);
    EXPECT_EQ(first->icon->getPosition(), rewardCell(0, screen->visibleSize));
    // The second pack takes another 12 frames, and the step ends in the same frame in which it
    // opens.
    EXPECT_EQ(framesInStep(screen), 12);
    EXPECT_EQ(countCalls("effect sound/se_cancel.wav"), 2);
    ASSERT_EQ(screen->step, kResultUnits);
    // Nothing is granted before the unit rows.
    EXPECT_EQ(user->getGold(), kGoldBefore);

    // After the same wait: the best unit's row, its level-up, the gold and
    // points, then the buttons.
    EXPECT_EQ(framesInStep(screen), 12);
    EXPECT_EQ(screen->step, kResultButtonsIn);
    ASSERT_EQ(screen->rewards->rankedUnits().size(), 1u);
    EXPECT_EQ(user->getGold(), kGoldBefore + kClearGold);
    EXPECT_EQ(user->rankPoints, kClearPoints);
    EXPECT_EQ(user->getUnitRecord(10003).level, 2);
    // The record is already at level 2 here. The label keeps the old level until the effect plays,
    // so record and label differ for a moment.
    EXPECT_EQ(labelText(screen->unitLevelLabels.at(0)), "1");
    frames(2);
    EXPECT_EQ(labelText(screen->unitLevelLabels.at(0)), "2") << "the effect shows the new level";
    EXPECT_EQ(countCalls("effect sound/se_specialUse.wav"), 1);
    // The grant also clears the battle's pack count and clock. Anything that needs the time later
    // has to keep its own copy.
    EXPECT_EQ(game()->itemPackCount, 0);
    EXPECT_EQ(game()->battleTime, 0);

    // The buttons wait 0.5 s and slide in for 0.2 s.
    EXPECT_NEAR(framesInStep(screen), 42, 2);
    EXPECT_EQ(screen->step, kResultReady);
    EXPECT_FALSE(listed("result.worldmap").name.empty());
    EXPECT_FALSE(screen->rewards->isCommitted()) << "nothing is saved before a button";
}

TEST_F(ResultSceneTest, ATapFinishesEachRemainingStepInOneFrame)
{
    // A tap during the gauge, or during the fade-in before it.
    for (const int tapAtStep : {kResultWaves, kResultWaiting}) {
        SCOPED_TRACE(tapAtStep);
        // Each showing counts its own sounds; without this the second one would find those of the
        // first as well.
        services.calls.clear();
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        if (tapAtStep == kResultWaves) {
            framesUntil([&] { return screen->step == kResultWaves; }, 200);
            frames(10);
        } else {
            // A quarter of the way into the 120-frame fade. The tap is remembered, but the fade
            // still runs to its end.
            frames(30);
        }
        finger().tap(Vec2(100, 300));
        EXPECT_TRUE(screen->skipAnimation);

        // The step after each frame, once the reveal has started.
        std::vector<int> steps;
        while (screen->step != kResultButtonsIn && steps.size() < 200) {
            frames(1);
            // Frames still in the fade are left out. The frame that ends the fade also finishes
            // the gauge when the reveal is hurried, so both cases begin with the gold step.
            if (screen->step != kResultWaiting) steps.push_back(screen->step);
        }
        // Packs appears twice because a hurried reveal still opens one pack a frame: the points
        // frame enters the step, the next opens the first pack, and the one after opens the second
        // and moves on to the units.
        EXPECT_EQ(steps, (std::vector<int>{kResultGold, kResultPoints, kResultPacks, kResultPacks, kResultUnits,
                                           kResultButtonsIn}));
        EXPECT_EQ(screen->waveGauge->getContentSize().height, 360);
        EXPECT_EQ(labelText(screen->goldLabel), std::to_string(kClearGold));
        EXPECT_EQ(labelText(screen->pointLabel), std::to_string(kClearPoints));
        EXPECT_EQ(countCalls("effect sound/se_ring.wav"), 2);
        EXPECT_EQ(countCalls("effect sound/se_cancel.wav"), 2);
        EXPECT_EQ(user->getGold(), kGoldBefore + kClearGold);
        // The tap does not shorten the buttons' slide, which takes the same 42 frames as in an
        // unhurried reveal.
        EXPECT_NEAR(framesInStep(screen), 42, 2);

        // The next showing starts from the same battle.
        endCampaignBattle(2);
    }
}

TEST_F(ResultSceneTest, RetryAndNextStandApartFromTheCentre)
{
    struct Case
    {
        const char* what;
        float width;
        bool cleared;
        Vec2 retry, retryAnchor;
        bool next;
        Vec2 nextPlace;
    };
    // After a loss there is no next button, and retry takes the middle with its anchor at half its
    // width. With a next button, the two stand the same distance either side.
    const Case cases[] = {
        {"cleared", 960, true, Vec2(-242, 10), Vec2(0, 0), true, Vec2(242, 10)},
        {"cleared, wide screen", 1136, true, Vec2(-262, 10), Vec2(0, 0), true, Vec2(262, 10)},
        {"wiped out", 960, false, Vec2(0, 10), Vec2(0.5f, 0), false, Vec2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the screen is built, because its layout follows the design size found at that
        // time.
        view->setDesignResolutionSize(c.width, 640, ember::ResolutionPolicy::SHOW_ALL);
        endCampaignBattle(2);
        // endCampaignBattle() decides the outcome itself, so the flag is overwritten after it and
        // before the screen reads it.
        game()->stageCleared = c.cleared;
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->visibleSize.width, c.width);
        finger().tap(Vec2(100, 300));
        revealAll(screen);
        EXPECT_EQ(screen->retryButton->getPosition(), c.retry);
        EXPECT_EQ(screen->retryButton->getAnchorPoint(), c.retryAnchor);
        EXPECT_EQ(screen->nextButton != nullptr, c.next);
        if (c.next) {
            EXPECT_EQ(screen->nextButton->getPosition(), c.nextPlace);
        }
        EXPECT_EQ(screen->worldButton->getPosition(), Vec2(c.width / 2 - 20, 10));
        EXPECT_EQ(screen->formationButton->getPosition(), Vec2(-c.width / 2 + 20, 10));
        // The battle ended in wave 15. A win counts that wave and a loss does not, which gives 14.
        EXPECT_EQ(labelText(screen->waveLabel), c.cleared ? "15" : "14");
    }
}

TEST_F(ResultSceneTest, TheScreenStandsAsLaidOut)
{
    // 16:10 and 16:9 at 640 high, 4:3 at 768 high, and the design below
    // 4:3, which the screen lays out 952 wide and draws smaller so that the
    // unit rows' texts stay in the window.
    const ember::Size windows[] = {{960, 640}, {1136, 640}, {1024, 768}, {853.33f, 640}};
    for (const ember::Size window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        view->setDesignResolutionSize(window.width, window.height, ember::ResolutionPolicy::SHOW_ALL);
        endCampaignBattle(2);
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        // 900 merely separates the 853-point design from the other three. That one alone is drawn
        // smaller.
        EXPECT_EQ(screen->getScale() < 1.0f, window.width < 900.0f);
        // This is the size the screen is laid out in, not the window's. For the 853-point design
        // it is 952 wide, and every place below is worked out from it.
        const float w = screen->visibleSize.width;
        const float h = screen->visibleSize.height;
        // As built: everything but the info panel and the click hint
        // transparent, fading in from 1 s to 2 s.
        EXPECT_EQ(screen->background->getOpacity(), 0);
        EXPECT_EQ(screen->goldLabel->getOpacity(), 0);
        EXPECT_EQ(screen->inventoryMenu->getOpacity(), 0);
        EXPECT_EQ(screen->itemInfoPanel->getOpacity(), 255);
        revealAll(screen);
        EXPECT_EQ(screen->background->getOpacity(), 255);

        // The screen's own labels, by their text.
        auto label = [&](const std::string& text) -> ember::Node* {
            for (ember::Node* child : screen->getChildren()) {
                if (labelText(child) == text) return child;
            }
            return nullptr;
        };
        const std::string title = getStateName(2) + " 2 - 3";
        ember::Node* unit = screen->rewards->rankedUnits().at(0);
        // Half points are cut off. At 960 x 640 the row stands at (824, 410).
        const Vec2 row(std::trunc(w / 2 + 344), std::trunc(h - 230));
        struct Placed
        {
            const char* what;
            ember::Node* node;
            Vec2 anchor, position;
            int z;
        };
        // Taken after the reveal, so the cursor is at its lowest point, 360 under its start. The
        // info panel and the click hint are still parked below the screen, as nothing has been
        // touched or picked.
        const Placed placed[] = {
            {"background", screen->background, Vec2(0.5f, 1), Vec2(w / 2, h), 2},
            {"stage title", label(title), Vec2(0.5f, 0.5f), Vec2(w / 2 - 336, h - 92), 3},
            {"time", screen->timeLabel, Vec2(1, 0), Vec2(w / 2 - 234, h - 154), 3},
            {"stage wave total", label("15"), Vec2(1, 0), Vec2(w / 2 - 234, h - 544), 3},
            {"wave cursor", screen->waveCursor, Vec2(0, 0.5f), Vec2(w / 2 - 369, h - 160 - 360), 4},
            {"wave label", screen->waveLabel, Vec2(0.5f, 0.5f), Vec2(98, 24), 4},
            {"wave gauge", screen->waveGauge, Vec2(0, 1), Vec2(w / 2 - 368, h - 159), 3},
            {"gold", screen->goldLabel, Vec2(1, 0), Vec2(std::trunc(w / 2 + 188), h - 98), 3},
            {"rank points", screen->pointLabel, Vec2(1, 0), Vec2(std::trunc(w / 2 + 188), h - 144), 3},
            {"inventory panel", screen->inventoryMenu, Vec2(0.5f, 0.5f), Vec2(w / 2 - 180, h - 573), 12},
            {"info panel", screen->itemInfoPanel, Vec2(0, 0), Vec2(0, -900), 31},
            {"click hint", screen->clickHint, Vec2(0.5f, 0), Vec2(0, -500), 60},
            {"leaving buttons", screen->worldButton->getParent(), Vec2(0.5f, 0.5f), Vec2(w / 2, 2), 8},
            {"unit", unit, unit->getAnchorPoint(), row, 5},
        };
        for (const Placed& p : placed) {
            SCOPED_TRACE(p.what);
            ASSERT_NE(p.node, nullptr);
            EXPECT_EQ(p.node->getAnchorPoint(), p.anchor);
            EXPECT_EQ(p.node->getPosition(), p.position);
            EXPECT_EQ(p.node->getLocalZOrder(), p.z);
            // The wave label belongs to the cursor and moves with it, so its place (98, 24) is
            // counted from the cursor and not from the screen.
            const ember::Node* parent = p.what == std::string("wave label") ? static_cast<ember::Node*>(screen->waveCursor) : screen;
            EXPECT_EQ(p.node->getParent(), parent);
        }
        EXPECT_EQ(label(title)->getColor(), ember::Color3B(177, 177, 177));
        EXPECT_EQ(screen->waveGauge->getTextureRect(), ember::Rect(0, 0, 64, 360));
        // The unit's bar under it, and the row's texts on the bar.
        const std::vector<ember::Sprite*> bars = [&] {
            std::vector<ember::Sprite*> found;
            for (ember::Node* child : screen->getChildren()) {
                if (child->getLocalZOrder() == 6) found.push_back(dynamic_cast<ember::Sprite*>(child));
            }
            return found;
        }();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->getPosition(), row + Vec2(0, -20));
        ember::Node* level = screen->unitLevelLabels.at(0);
        EXPECT_EQ(level->getParent(), bars[0]);
        EXPECT_EQ(level->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(level->getPosition(), Vec2(42, 26));
        // The buttons: world from the right, formation from the left,
        // retry and next 242 (262 above 1100 wide) either side.
        const float d = w > 1100 ? 262.0f : 242.0f;
        EXPECT_EQ(screen->worldButton->getPosition(), Vec2(w / 2 - 20, 10));
        EXPECT_EQ(screen->formationButton->getPosition(), Vec2(-w / 2 + 20, 10));
        ASSERT_NE(screen->nextButton, nullptr);
        EXPECT_EQ(screen->retryButton->getPosition(), Vec2(-d, 10));
        EXPECT_EQ(screen->nextButton->getPosition(), Vec2(d, 10));
        // Leaving buttons and rows stay apart and in the window.
        const float left = -w / 2 + 20 + screen->formationButton->getContentSize().width;
        EXPECT_LE(left, -d) << "formation and retry apart";
    }
}

TEST_F(ResultSceneTest, EveryButtonLeadsToItsScreen)
{
    struct Case
    {
        const char* button;
        int region, stage;
        std::int32_t wave;
        bool cleared;
        std::int32_t stateBefore, deepRecord;
        const char* next;
        std::int32_t state;
        int nextRegion, nextStage;
        std::int32_t nextWave;
    };
    // World map and formation leave the game state as it was, while retry and next set it to
    // battle. Next after 1-5 opens 2-1, as that is the region's last stage. A new battle starts at
    // wave 1, except in region 15, where retry goes on from the wave after the record: 40 gives
    // 41. Winning 14-8 leads to the epilogue. The formation screen keeps wave 15, since the result
    // is still to be shown again.
    const Case cases[] = {
        {"result.worldmap", 2, 3, 15, true, kGameStateWorldMap, 0, "Loading Scene", kGameStateWorldMap, 2, 3, 1},
        {"result.worldmap", 2, 3, 7, false, kGameStateTitle, 0, "Loading Scene", kGameStateTitle, 2, 3, 1},
        {"result.retry", 2, 3, 15, true, kGameStateWorldMap, 0, "Loading Scene", kGameStateBattle, 2, 3, 1},
        {"result.retry", 15, 1, 41, false, kGameStateWorldMap, 40, "Loading Scene", kGameStateBattle, 15, 1, 41},
        {"result.next", 2, 3, 15, true, kGameStateWorldMap, 0, "Loading Scene", kGameStateBattle, 2, 4, 1},
        {"result.next", 1, 5, 12, true, kGameStateWorldMap, 0, "Loading Scene", kGameStateBattle, 2, 1, 1},
        {"result.worldmap", 14, 8, 30, true, kGameStateWorldMap, 0, "Epilogue Scene", kGameStateWorldMap, 14, 8, 1},
        {"result.formation", 2, 3, 15, true, kGameStateWorldMap, 0, "Formation Scene", kGameStateWorldMap, 2, 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.region) + "-" + std::to_string(c.stage));
        // All cases share one user, so the records an earlier case left are set again before the
        // battle ends.
        user->deepWaveRecord = c.deepRecord;
        user->stageBestWave[UserData::getStageIndex(c.region, c.stage)] = 0;
        endBattle(c.region, c.stage, c.wave, c.cleared, 1);
        // Set after the battle ends and before the screen opens, so that the world map cases can
        // tell a kept state from a fixed one.
        game()->gameState = c.stateBefore;
        ResultScene* screen = openResult();
        ASSERT_NE(screen, nullptr);
        finger().tap(Vec2(100, 300));
        revealAll(screen);
        EXPECT_EQ(leaveBy(c.button), c.next);
        EXPECT_EQ(game()->gameState, c.state);
        EXPECT_EQ(game()->currentMapIndex, c.nextRegion);
        EXPECT_EQ(game()->currentStage, c.nextStage);
        EXPECT_EQ(game()->currentWave, c.nextWave);
        // The epilogue case may mark it as viewed in the stored settings. Putting the flag back
        // keeps the cases independent of their order.
        ember::UserDefault::getInstance()->setBoolForKey(kSettingEpilogueViewed, false);
    }
}

TEST_F(ResultSceneTest, TheFormationScreenReturnsToAResultThatGrantsNothingAgain)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(leaveBy("result.formation"), "Formation Scene");
    EXPECT_EQ(game()->formationReturnScene, kSceneResult);
    const double gold = user->getGold();
    const std::size_t items = user->inventory.size();
    // Leaving for the formation screen commits like any other button, so the gold and the two
    // items are already in the user's hands.
    EXPECT_EQ(gold, kGoldBefore + kClearGold);
    EXPECT_EQ(items, kStartingItems + 2);

    // The formation screen's confirm opens a new result screen: the same
    // numbers, at once, with no pack and no unit row.
    services.calls.clear();
    // A return that tried to roll rewards again would find no draws prepared for it.
    draw = gametest::noDraws();
    screen = openResult();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->rewards->isReentry());
    // Nobody tapped: a re-entry hurries itself.
    EXPECT_TRUE(screen->skipAnimation);
    EXPECT_TRUE(screen->packSprites.empty());
    revealAll(screen);
    EXPECT_EQ(labelText(screen->goldLabel), std::to_string(kClearGold));
    EXPECT_EQ(labelText(screen->pointLabel), std::to_string(kClearPoints));
    EXPECT_TRUE(screen->rewards->rankedUnits().empty());
    // The return still knows that the stage was cleared, or next would be missing here.
    EXPECT_NE(screen->nextButton, nullptr);
    EXPECT_EQ(countCalls("effect sound/se_specialUse.wav"), 0);
    EXPECT_EQ(leaveBy("result.next"), "Loading Scene");
    // Leaving a second time commits nothing further: gold and item count are those taken before
    // the return.
    EXPECT_EQ(user->getGold(), gold);
    EXPECT_EQ(user->inventory.size(), items);
    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.gold, kGoldBefore + kClearGold);
    EXPECT_EQ(disk.rankPoints, kClearPoints);
    EXPECT_EQ(disk.inventory.size(), kStartingItems + 2);
    // Level 2 and not 3, so the unit's points were not applied twice.
    EXPECT_EQ(disk.roster[2].level, 2);
}

TEST_F(ResultSceneTest, TheFormationScreensConfirmLeadsBackToTheSameResult)
{
    user->completeTutorial();
    // The real formation screen is needed here, because its own confirm button has to lead back.
    registerFormationScreen();
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(leaveBy("result.formation"), "Formation Scene");
    const double gold = user->getGold();
    frames(60);
    // The formation screen listens: the result left only its own listeners.
    EXPECT_EQ(leaveBy("formation.confirm"), "Result Scene");
    // The first screen is gone by now and its pointer with it. The new one is fetched from the
    // running scene.
    screen = runningResult();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->rewards->isReentry());
    revealAll(screen);
    EXPECT_EQ(labelText(screen->goldLabel), std::to_string(kClearGold));
    EXPECT_EQ(user->getGold(), gold);
    EXPECT_EQ(user->inventory.size(), kStartingItems + 2);
}

TEST_F(ResultSceneTest, ItsInputSurvivesAnOpenerThatClearsEveryListenerAfterBuildingIt)
{
    // As the battle's last tap and the formation's confirm open it.
    draw = resulttest::hoodsAndRobes();
    endCampaignBattle(3);
    ember::Scene* scene = createScreen(ScreenId::Result);
    ASSERT_NE(scene, nullptr);
    // Listeners added while the screen is being built are lost here. The screen has to add its own
    // when it enters, or the tap below would reach nothing.
    director->getEventDispatcher()->removeAllEventListeners();
    director->replaceScene(ember::TransitionFade::create(0.8f, scene));
    // The 0.8 second transition takes 48 frames, so 60 carry it past its end and the result is the
    // running scene.
    frames(60);
    ResultScene* screen = runningResult();
    ASSERT_NE(screen, nullptr);
    finger().tap(Vec2(100, 300));
    EXPECT_TRUE(screen->skipAnimation) << "a tap hurries the reveal";
    revealAll(screen);
    ASSERT_TRUE(tapListed("result.all"));
    EXPECT_EQ(screen->selectedItems.size(), 3u);
    EXPECT_EQ(leaveBy("result.worldmap"), "Loading Scene");
}

TEST_F(ResultSceneTest, TheCommittedFileHoldsTheResult)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(slotOnDisk().gold, kGoldBefore) << "nothing is written before a button";
    EXPECT_EQ(leaveBy("result.worldmap"), "Loading Scene");

    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.gold, kGoldBefore + kClearGold);
    EXPECT_EQ(disk.rankPoints, kClearPoints);
    ASSERT_EQ(disk.inventory.size(), kStartingItems + 2);
    // Indices count from zero, so kStartingItems is the place of the first new item.
    EXPECT_EQ(disk.inventory[kStartingItems], Item::createWithId(gametest::kRobe, 1, false)->toRecord());
    // Index 7 is stage 2-3: region 1 has five stages, so 2-1 is at 5.
    EXPECT_EQ(disk.stageBestWave[7], 15);
    EXPECT_EQ(disk.stageBestWave[8], 0) << "the next stage is open";
    EXPECT_EQ(disk.stageBestTime[7], 300);
    EXPECT_EQ(disk.roster[2].unitId, 10003);
    EXPECT_EQ(disk.roster[2].level, 2);
    EXPECT_FALSE(progressOnDisk().valid);
    // With the battle's progress and the reward list both cleared, a restart finds nothing to
    // grant a second time.
    EXPECT_EQ(rewardListOnDisk(), TempReward{});
}

TEST_F(ResultSceneTest, ASaveThatFailsKeepsTheScreenAndPressingAgainCommitsOnce)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    // Makes the write of the slot fail partway, so the commit behind the button cannot finish.
    blockWrites(slotPath(), SaveWritePoint::kPreviousKept);
    // "stayed" is what leaveBy() answers when no other screen has opened.
    EXPECT_EQ(leaveBy("result.next"), "stayed");
    EXPECT_FALSE(screen->rewards->isCommitted());
    // The screen says so, in a toast that blocks nothing.
    const PopupLayer* toast = nullptr;
    for (ember::Node* child : screen->getChildren()) {
        if (auto* popup = dynamic_cast<PopupLayer*>(child)) toast = popup;
    }
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->popLabel->getString(), game()->getLocalString(21376));
    // Without a background layer the toast catches no touches, so the buttons under it still work.
    EXPECT_EQ(toast->popLayerBG, nullptr);
    EXPECT_TRUE(screen->nextButton->isEnabled()) << "the button can be pressed again";
    // The step to the next stage must wait for the save. Had it been taken already, the second
    // press would move on to stage 5.
    EXPECT_EQ(game()->currentStage, 3);
    EXPECT_TRUE(user->hasEndedBattle());
    frames(1);
    EXPECT_EQ(runningResult(), screen);

    unblockWrites();
    EXPECT_EQ(leaveBy("result.next"), "Loading Scene");
    EXPECT_EQ(game()->currentStage, 4);
    // The gold is there once, although the button was pressed twice.
    EXPECT_EQ(slotOnDisk().gold, kGoldBefore + kClearGold);
    EXPECT_EQ(slotOnDisk().inventory.size(), kStartingItems + 2);
}

TEST_F(ResultSceneTest, AGameClosedOnTheResultScreenShowsTheSameResultAgainAndGrantsItOnce)
{
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(user->getGold(), kGoldBefore + kClearGold);
    const std::string shownTime = labelText(screen->timeLabel);

    // Closed before any button, and started again: the slot holds nothing
    // of the result, and the battle is over, not waiting to be fought.
    director->replaceScene(ember::Scene::create());
    frames(2);
    // Together with the reload this drops everything held in memory, so what follows rests on the
    // files alone.
    GameData::destroyInstance();
    user = reload();
    EXPECT_EQ(user->getGold(), kGoldBefore);
    EXPECT_EQ(user->inventory.size(), kStartingItems);
    EXPECT_EQ(user->getUnitRecord(10003).level, 1);
    // A battle still to be fought and one that has ended are kept apart. Were this true as well,
    // the start could offer to resume a battle that is already won.
    EXPECT_FALSE(user->hasBattleProgress());
    ASSERT_TRUE(user->hasEndedBattle());

    // The same result, with the same items, granted once.
    user->restoreEndedBattle();
    // The two items below come from the stored reward list; with no draws prepared they cannot
    // have been rolled anew.
    draw = gametest::noDraws();
    screen = openResult();
    ASSERT_NE(screen, nullptr);
    revealAll(screen);
    EXPECT_EQ(screen->rewards->rewardGold(), kClearGold);
    EXPECT_EQ(labelText(screen->goldLabel), std::to_string(kClearGold));
    EXPECT_EQ(labelText(screen->timeLabel), shownTime);
    EXPECT_EQ(screen->rewards->rewardItems().size(), 2u);
    EXPECT_EQ(leaveBy("result.worldmap"), "Loading Scene");
    user = reload();
    EXPECT_EQ(user->getGold(), kGoldBefore + kClearGold);
    EXPECT_EQ(user->inventory.size(), kStartingItems + 2);
    EXPECT_EQ(user->getUnitRecord(10003).level, 2);
    EXPECT_FALSE(user->hasBattleProgress());
    EXPECT_FALSE(user->hasEndedBattle());
}

TEST_F(ResultSceneTest, AFullInventoryStopsThePacksButTheItemsAreNotLost)
{
    endCampaignBattle(3);
    // Filled in memory after the battle has ended, with copies of the first item, so there is no
    // free place when the screen opens.
    user->inventory.resize(kMaxInventoryItems, user->inventory.front());
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    // The rewards are made in full whatever the room. The limit affects the opening of the packs
    // and, later, the commit.
    ASSERT_EQ(screen->rewards->rewardItems().size(), 3u);
    framesUntil([&] { return screen->step == kResultPacks; }, 1000);
    framesUntil([&] { return screen->step != kResultPacks; }, 100);
    EXPECT_EQ(countCalls("effect sound/se_cancel.wav"), 1) << "only the first pack opens";
    revealAll(screen);

    // The closed packs' items are not on screen to be tapped.
    const ember::Vector<Item*>& items = screen->rewards->rewardItems();
    EXPECT_NE(items.at(0)->icon->getParent(), nullptr);
    EXPECT_EQ(items.at(1)->icon->getParent(), nullptr);
    // A node that was never placed stands at the origin, and (1, 1) would be within its
    // sixty-point square. The tap therefore checks that icons which are not on screen cannot be
    // hit.
    finger().tap(Vec2(1, 1));
    EXPECT_EQ(screen->touchedItem, nullptr);

    // No room for any of them: they are sold at the commit.
    const std::int32_t price = items.at(0)->getSellPrice();
    EXPECT_EQ(leaveBy("result.worldmap"), "Loading Scene");
    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.inventory.size(), static_cast<std::size_t>(kMaxInventoryItems));
    // The first item is sold too, although its pack was opened: an opened pack does not reserve a
    // place.
    EXPECT_EQ(disk.gold, kGoldBefore + kClearGold + 3 * price);
}

} // namespace
