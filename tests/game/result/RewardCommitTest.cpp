// Writing a result into the save slot: once, in full or not at all, never
// twice across a restart, and the screens each leaving button leads to.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "RewardTestSupport.h"

namespace {

using gametest::kRobe;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// 2-3 cleared with 200 ether and 30 stolen coins saved: (8710 + 230) x 2
// gold and 50 rank points.
constexpr std::int32_t kClearGold = 17880;
constexpr std::int32_t kClearPoints = 50;
constexpr double kGoldBefore = 1000;
constexpr std::size_t kStartingItems = 8;

class RewardCommitTest : public gametest::RewardTest
{
protected:
    void SetUp() override
    {
        RewardTest::SetUp();
        startGame();
    }

    // A saved game with region 2's third stage open, at the end of a battle
    // there: cleared (or lost in wave 9), two packs, unit 10003 the best.
    void startGame(bool cleared = true)
    {
        user->gold = kGoldBefore;
        user->stageBestWave[7] = 0;
        endBattle(2, 3, cleared ? 15 : 9, cleared, 2, 300);
        saveProgress(200, 30, {{10003, 80}});
        ASSERT_TRUE(user->save(kSaveKindSlot));
    }

    // A start of the game after it was killed: only the files are left.
    void restart()
    {
        GameData::destroyInstance();
        user = reload();
    }

    // The result shown up to its last step, ready for a button.
    std::unique_ptr<BattleRewards> showResult(RewardDraw draw = gametest::robeDraw)
    {
        auto rewards = std::make_unique<BattleRewards>(std::move(draw), false);
        rewards->buildRankedUnits();
        rewards->grant();
        return rewards;
    }

    // What the player holds after a start of the game: how many times this
    // result was granted, by gold, inventory and level alike.
    int timesGranted()
    {
        user = reload();
        const int byGold = static_cast<int>((user->getGold() - kGoldBefore) / kClearGold);
        const int byItems = static_cast<int>((user->inventory.size() - kStartingItems) / 2);
        const int byLevel = user->getUnitRecord(10003).level - 1;
        EXPECT_EQ(byGold, byItems);
        EXPECT_EQ(byGold, byLevel);
        return byGold;
    }
};

TEST_F(RewardCommitTest, CommitWritesTheResultOnce)
{
    auto rewards = showResult();
    EXPECT_EQ(rewards->rewardGold(), kClearGold);
    EXPECT_EQ(rewards->rewardPoints(), kClearPoints);
    // The player sells the first robe before leaving.
    Item* sold = rewards->rewardItems().at(0);
    const std::int32_t price = sold->getSellPrice();
    EXPECT_EQ(rewards->sellRewardItems(std::vector<Item*>{sold, sold}), price);
    EXPECT_EQ(rewards->rewardItems().size(), 1u);
    // Nothing is in the files before the commit.
    EXPECT_EQ(slotOnDisk().gold, kGoldBefore);

    const RewardCommit commit = rewards->commitResult();
    EXPECT_TRUE(commit.saved);
    EXPECT_EQ(commit.itemsSold, 0);
    EXPECT_TRUE(rewards->isCommitted());
    EXPECT_TRUE(rewards->commitResult().saved);
    EXPECT_EQ(user->inventory.size(), kStartingItems + 1);

    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.gold, kGoldBefore + kClearGold + price);
    EXPECT_EQ(disk.rankPoints, kClearPoints);
    ASSERT_EQ(disk.inventory.size(), kStartingItems + 1);
    EXPECT_EQ(disk.inventory.back(), Item::createWithId(kRobe, 1, false)->toRecord());
    EXPECT_EQ(disk.stageBestWave[7], 15);
    EXPECT_EQ(disk.stageBestWave[8], 0);
    EXPECT_EQ(disk.stageBestTime[7], 300);
    EXPECT_EQ(disk.roster[2].unitId, 10003);
    EXPECT_EQ(disk.roster[2].level, 2);
    EXPECT_EQ(disk.blessCount, kMaxBlessCount);
    EXPECT_FALSE(progressOnDisk().valid);
    EXPECT_EQ(rewardListOnDisk(), TempReward{});
    EXPECT_FALSE(reload()->hasBattleProgress());
    EXPECT_FALSE(UserData::getInstance()->hasEndedBattle());
}

TEST_F(RewardCommitTest, ItemsBeyondTheInventoryBoundAreSoldNotLost)
{
    // Room for one of the two robes.
    user->inventory.resize(kMaxInventoryItems - 1, user->inventory.front());
    auto rewards = showResult();
    const std::int32_t price = rewards->rewardItems().at(1)->getSellPrice();
    const RewardCommit commit = rewards->commitResult();
    EXPECT_TRUE(commit.saved);
    EXPECT_EQ(commit.itemsSold, 1);
    EXPECT_EQ(commit.goldFromSales, price);
    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.inventory.size(), static_cast<std::size_t>(kMaxInventoryItems));
    EXPECT_EQ(disk.inventory.back(), Item::createWithId(kRobe, 1, false)->toRecord());
    EXPECT_EQ(disk.gold, kGoldBefore + kClearGold + price);
}

TEST_F(RewardCommitTest, FailedSaveLeavesTheResultUncommitted)
{
    struct Case
    {
        const char* what;
        std::string path;
        SaveWritePoint point;
        // Blocked from before the result shows: its end is not on disk.
        bool fromTheStart;
        // The commit stands all the same: only a record after it failed.
        bool commits;
    };
    const Case cases[] = {
        {"save slot", slotPath(), SaveWritePoint::kPreviousKept, false, false},
        {"the battle's end", getSavePath(kSaveKindBattle), SaveWritePoint::kNewBytesSynced, true, false},
        {"the battle's record after the commit", getSavePath(kSaveKindBattle), SaveWritePoint::kNewBytesSynced,
         false, true},
        {"the reward list after the commit", getSavePath(kSaveKindReward), SaveWritePoint::kNewBytesSynced, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(saveFolder());
        user = reload();
        startGame();
        game()->gameState = kGameStateWorldMap;
        if (c.fromTheStart) blockWrites(c.path, c.point);
        auto rewards = showResult();
        const double grantedGold = user->getGold();

        blockWrites(c.path, c.point);
        EXPECT_EQ(rewards->commitResult().saved, c.commits);
        if (c.commits) {
            EXPECT_EQ(rewards->leave(ResultButton::NextStage), ResultExit::Loading);
            unblockWrites();
            rewards.reset();
            // What the record or the list left behind stands for nothing.
            EXPECT_EQ(timesGranted(), 1);
            EXPECT_FALSE(user->hasEndedBattle());
            EXPECT_FALSE(user->hasBattleProgress());
            continue;
        }
        EXPECT_EQ(rewards->leave(ResultButton::NextStage), ResultExit::Stay);
        EXPECT_FALSE(rewards->isCommitted());
        // Nothing moved on: the screen, the slot in memory, the files.
        EXPECT_EQ(game()->currentStage, 3);
        EXPECT_EQ(game()->gameState, kGameStateWorldMap);
        EXPECT_TRUE(game()->stageCleared);
        EXPECT_EQ(user->inventory.size(), kStartingItems);
        EXPECT_EQ(user->getGold(), grantedGold);
        EXPECT_EQ(user->lastGrantedBattle, 0);
        EXPECT_TRUE(user->hasEndedBattle());
        unblockWrites();
        EXPECT_EQ(slotOnDisk().gold, kGoldBefore);
        EXPECT_TRUE(progressOnDisk().valid);
        EXPECT_EQ(progressOnDisk().ended, !c.fromTheStart);
        EXPECT_EQ(rewardListOnDisk().rewards, Pairs(2, {kRobe, 1}));

        // Pressing again, with the disk back, commits once.
        EXPECT_EQ(rewards->leave(ResultButton::NextStage), ResultExit::Loading);
        EXPECT_EQ(game()->currentStage, 4);
        rewards.reset();
        EXPECT_EQ(timesGranted(), 1);
    }
}

// Killed at the result screen, won or lost, and started again (twice): the
// battle is not fought again; the same result shows, and is granted once.
TEST_F(RewardCommitTest, GameKilledAtTheResultShowsTheSameResultAndGrantsItOnce)
{
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "won" : "lost");
        std::filesystem::remove_all(saveFolder());
        user = reload();
        startGame(cleared);
        auto shown = showResult();
        const std::int32_t gold = shown->rewardGold();
        const std::int32_t points = shown->rewardPoints();
        const std::int32_t waves = shown->wavesCleared();
        ASSERT_GT(gold, 0);
        ASSERT_EQ(shown->rewardItems().size(), 2u);
        ASSERT_EQ(shown->rankedUnits().size(), 1u);
        EXPECT_EQ(user->getUnitRecord(10003).level, 2);
        // The end is on disk before anything of the result shows.
        const TempData ended = progressOnDisk();
        EXPECT_TRUE(ended.valid);
        EXPECT_TRUE(ended.ended);
        EXPECT_EQ(ended.cleared, cleared);

        for (int kill = 0; kill < 2; ++kill) {
            shown.reset();
            restart();
            EXPECT_FALSE(user->hasBattleProgress()) << "no battle to fight again";
            ASSERT_TRUE(user->hasEndedBattle());
            EXPECT_EQ(user->getGold(), kGoldBefore);
            EXPECT_EQ(user->getUnitRecord(10003).level, 1);
            user->restoreEndedBattle();
            EXPECT_EQ(game()->currentMapIndex, 2);
            EXPECT_EQ(game()->currentStage, 3);
            EXPECT_EQ(game()->stageCleared, cleared);
            EXPECT_EQ(game()->battleTime, 300);
            EXPECT_EQ(game()->gameState, kGameStateWorldMap);
            shown = showResult(gametest::noDraws());
            EXPECT_EQ(shown->rewardGold(), gold);
            EXPECT_EQ(shown->rewardPoints(), points);
            EXPECT_EQ(shown->wavesCleared(), waves);
            EXPECT_EQ(shown->nextStageOpen(), cleared);
            EXPECT_EQ(shown->rewardItems().size(), 2u);
            ASSERT_EQ(shown->rankedUnits().size(), 1u);
            EXPECT_EQ(shown->rankedUnits().at(0)->unitId, 10003);
        }
        EXPECT_EQ(shown->leave(ResultButton::WorldMap), ResultExit::Loading);
        shown.reset();
        for (int start = 0; start < 2; ++start) {
            restart();
            EXPECT_FALSE(user->hasEndedBattle());
            EXPECT_FALSE(user->hasBattleProgress());
            EXPECT_EQ(user->getGold(), kGoldBefore + gold);
            EXPECT_EQ(user->rankPoints, points);
            EXPECT_EQ(user->inventory.size(), kStartingItems + 2);
            EXPECT_EQ(user->getUnitRecord(10003).level, 2);
        }
    }
}

// The slot's one write commits: killed before it lands the result shows
// again, after it the result is granted and its record stands for nothing.
TEST_F(RewardCommitTest, GameKilledDuringTheCommitGrantsExactlyOnce)
{
    // The commit's writes in order: the slot (1 and 2), the reward list (3)
    // and the battle's record (4); 0 lets it finish.
    struct Case
    {
        int killAt;
        bool shownAgain;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killAt);
        std::filesystem::remove_all(saveFolder());
        user = reload();
        startGame();
        auto rewards = showResult();
        ASSERT_TRUE(gametest::killedInChild([&] {
            int reached = 0;
            setSaveWriteHook([&](SaveWritePoint) {
                if (++reached == c.killAt) ::raise(SIGKILL);
            });
            rewards->commitResult();
            ::raise(SIGKILL);
        }));
        rewards.reset();
        GameData::destroyInstance();
        EXPECT_EQ(timesGranted(), c.shownAgain ? 0 : 1);
        EXPECT_FALSE(user->hasBattleProgress());
        EXPECT_EQ(user->hasEndedBattle(), c.shownAgain);
        if (!user->hasEndedBattle()) continue;
        user->restoreEndedBattle();
        auto again = showResult(gametest::noDraws());
        EXPECT_EQ(again->rewardGold(), kClearGold);
        EXPECT_EQ(again->leave(ResultButton::WorldMap), ResultExit::Loading);
        again.reset();
        EXPECT_EQ(timesGranted(), 1);
    }
}

TEST_F(RewardCommitTest, LeavingButtonsLeadOn)
{
    struct Case
    {
        const char* what;
        int region, stage;
        std::int32_t wave;
        bool cleared;
        std::int32_t stateBefore, deepRecord;
        ResultButton button;
        ResultExit exit;
        std::int32_t state;
        int nextRegion, nextStage;
        std::int32_t nextWave;
    };
    using B = ResultButton;
    using E = ResultExit;
    const Case cases[] = {
        {"world map", 2, 3, 15, true, kGameStateWorldMap, 0, B::WorldMap, E::Loading, kGameStateWorldMap, 2, 3, 1},
        {"title, chosen in the pause panel", 2, 3, 7, false, kGameStateTitle, 0, B::WorldMap, E::Loading,
         kGameStateTitle, 2, 3, 1},
        {"retry", 2, 3, 7, false, kGameStateWorldMap, 0, B::Retry, E::Loading, kGameStateBattle, 2, 3, 1},
        {"retry endless, record 40", 15, 1, 23, false, kGameStateWorldMap, 40, B::Retry, E::Loading,
         kGameStateBattle, 15, 1, 41},
        {"retry endless, record 37", 15, 1, 23, false, kGameStateWorldMap, 37, B::Retry, E::Loading,
         kGameStateBattle, 15, 1, 31},
        {"retry endless, no record", 15, 1, 5, false, kGameStateWorldMap, 0, B::Retry, E::Loading, kGameStateBattle,
         15, 1, 1},
        {"next stage", 2, 3, 15, true, kGameStateWorldMap, 0, B::NextStage, E::Loading, kGameStateBattle, 2, 4, 1},
        {"next after a region's last stage", 1, 5, 15, true, kGameStateWorldMap, 0, B::NextStage, E::Loading,
         kGameStateBattle, 2, 1, 1},
        {"next without a next stage", 2, 3, 7, false, kGameStateWorldMap, 0, B::NextStage, E::Loading,
         kGameStateWorldMap, 2, 3, 1},
    };
    for (const Case& c : cases) {
        user->deepWaveRecord = c.deepRecord;
        endBattle(c.region, c.stage, c.wave, c.cleared);
        game()->gameState = c.stateBefore;
        BattleRewards rewards(gametest::noDraws(), false);
        EXPECT_EQ(rewards.leave(c.button), c.exit) << c.what;
        EXPECT_EQ(game()->gameState, c.state) << c.what;
        EXPECT_EQ(game()->currentMapIndex, c.nextRegion) << c.what;
        EXPECT_EQ(game()->currentStage, c.nextStage) << c.what;
        EXPECT_EQ(game()->currentWave, c.nextWave) << c.what;
        EXPECT_FALSE(game()->resultCommitted) << c.what;
        EXPECT_FALSE(game()->stageCleared) << c.what;
        EXPECT_TRUE(rewards.isCommitted()) << c.what;
    }
}

TEST_F(RewardCommitTest, ReturnFromTheFormationScreenGrantsNothingAgain)
{
    auto first = showResult();
    EXPECT_EQ(first->leave(ResultButton::Formation), ResultExit::Formation);
    EXPECT_EQ(game()->formationReturnScene, kSceneResult);
    EXPECT_TRUE(game()->resultCommitted);
    first.reset();
    const double gold = user->getGold();
    const std::size_t items = user->inventory.size();

    // The formation screen's confirm builds the result screen again.
    BattleRewards back(gametest::noDraws(), false);
    EXPECT_TRUE(back.isReentry());
    EXPECT_EQ(back.rewardGold(), kClearGold);
    EXPECT_EQ(back.rewardPoints(), kClearPoints);
    EXPECT_TRUE(back.rewardItems().empty());
    EXPECT_TRUE(back.nextStageOpen());
    EXPECT_FALSE(back.newStageOpened());
    EXPECT_FALSE(back.showEpilogue());
    EXPECT_TRUE(back.buildRankedUnits().empty());
    back.grant();
    EXPECT_EQ(back.leave(ResultButton::Retry), ResultExit::Loading);
    EXPECT_EQ(user->getGold(), gold);
    EXPECT_EQ(user->inventory.size(), items);
    EXPECT_FALSE(game()->resultCommitted);
    EXPECT_EQ(timesGranted(), 1);
}

} // namespace
