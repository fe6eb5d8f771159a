// A finished battle's result against the save slot: records, flags and
// achievements, the pending reward list and its items, the units that level
// up, and what the granting adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardTestSupport.h"
#include "game/save/SaveStream.h"

namespace {

using Calls = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Ends a battle in the game session, builds a BattleRewards from it and checks both its answers
// and what it changed in the save slot. The work falls into two stages: the constructor updates
// records, settles the pending reward list and reports achievements, while gold, points and unit
// levels arrive with grant, whose second call adds nothing. Tests therefore clear the service log
// just before the stage they examine. The two recordsOf overloads bring items and id-and-level
// pairs into one record form, so that drawn and expected lists compare by value.
std::vector<ItemRecord> recordsOf(const ember::Vector<Item*>& items)
{
    std::vector<ItemRecord> records;
    for (const Item* item : items) records.push_back(item->toRecord());
    return records;
}

// Builds a real item for each pair, because a record also holds numbers that follow from the id
// and level.
std::vector<ItemRecord> recordsOf(const Pairs& pairs)
{
    std::vector<ItemRecord> records;
    for (const auto& [itemId, level] : pairs) records.push_back(Item::createWithId(itemId, level, false)->toRecord());
    return records;
}

class BattleRewardsTest : public gametest::RewardTest
{
protected:
    // Region 2's third stage (index 7, 15 waves) open and not yet cleared.
    void SetUp() override
    {
        // The base fixture has to run first: it prepares the user whose record is changed next.
        RewardTest::SetUp();
        // A best wave of 0 means open but not cleared, and -1 means still closed, as the checks on
        // index 8 show.
        user->stageBestWave[7] = 0;
    }
};

TEST_F(BattleRewardsTest, FirstClearOpensTheNextStageOnce)
{
    // The arguments are region, stage, wave reached, cleared, item packs and seconds.
    endBattle(2, 3, 15, true, 0, 300);
    services.calls.clear();
    {
        BattleRewards rewards(gametest::noDraws(), false);
        // k = 92 + 15, base 560 + 5475 + 2675 = 8710, doubled by the clear.
        EXPECT_EQ(rewards.rewardGold(), 17420);
        // The clear doubles the gold to 17420; the result is also left in the game session, where
        // it is read back next.
        EXPECT_EQ(rewards.rewardPoints(), 50);
        EXPECT_EQ(game()->resultGold, 17420);
        EXPECT_EQ(game()->resultPoints, 50);
        EXPECT_TRUE(rewards.nextStageOpen());
        EXPECT_TRUE(rewards.newStageOpened());
        EXPECT_FALSE(rewards.showEpilogue());
    }
    // These were written by the constructor: grant is not called in this test, and the object is
    // already gone.
    EXPECT_EQ(user->stageBestWave[7], 15);
    // The next stage moves from closed (-1) to open (0).
    EXPECT_EQ(user->stageBestWave[8], 0);
    EXPECT_EQ(user->stageBestTime[7], 300);
    // Liberation counts stages up to this one: index 7 gives 8 of 85.
    EXPECT_EQ(services.calls, (Calls{"unlock firstDungeonClear", "progress liberation 8/85"}));

    // A second clear, faster: the best time improves, the next stage keeps
    // its record; a slower third changes no time.
    user->stageBestWave[8] = 4;
    // 250 beats the stored 300 and replaces it; 400 is slower, so 250 stays.
    for (const auto& [seconds, best] : {std::pair{250, 250}, std::pair{400, 250}}) {
        endBattle(2, 3, 15, true, 0, seconds);
        BattleRewards again(gametest::noDraws(), false);
        // The two flags differ on a repeat: a next stage exists and is open, but this battle did
        // not open it.
        EXPECT_TRUE(again.nextStageOpen());
        EXPECT_FALSE(again.newStageOpened());
        EXPECT_EQ(user->stageBestWave[8], 4);
        EXPECT_EQ(user->stageBestTime[7], best);
    }
}

TEST_F(BattleRewardsTest, RecordsAndReportsOfEachOutcome)
{
    struct Case
    {
        const char* what;
        int region, stage;
        std::int32_t wave;
        bool cleared;
        // The stage record (regions 1 to 14) or the deep-wave record before
        // and after.
        std::int32_t before, after;
        Calls calls;
    };
    // A battle that was not cleared counts the wave before the one it ended in, so wave 7 gives 6,
    // while a clear at wave 10 gives 10. Ending in wave 2 leaves both the record and the log
    // untouched. In the endless region wave 21 still counts for nothing, but wave 23 records 22.
    // Records only rise, yet the score is sent even when it stays below the old record, as with 22
    // against 30.
    const Case cases[] = {
        {"wiped", 2, 3, 7, false, 0, 6, {"unlock firstDefeat"}},
        {"wiped short of the record", 2, 3, 7, false, 9, 9, {"unlock firstDefeat"}},
        {"one wave", 2, 3, 2, false, 0, 0, {}},
        {"no wave", 2, 3, 1, false, 0, 0, {}},
        {"endless, wave 21", 15, 1, 21, false, 5, 5, {}},
        {"endless, wave 23", 15, 1, 23, false, 5, 22, {"score deepDarkWave 22", "unlock firstDefeat"}},
        {"endless, wave 23 below the record", 15, 1, 23, false, 30, 30,
         {"score deepDarkWave 22", "unlock firstDefeat"}},
        {"endless, cleared", 15, 1, 10, true, 5, 10, {"score deepDarkWave 10", "unlock firstDungeonClear"}},
    };
    for (const Case& c : cases) {
        const bool endless = c.region == 15;
        (endless ? user->deepWaveRecord : user->stageBestWave[7]) = c.before;
        endBattle(c.region, c.stage, c.wave, c.cleared);
        services.calls.clear();
        BattleRewards rewards(gametest::noDraws(), false);
        EXPECT_EQ(endless ? user->deepWaveRecord : user->stageBestWave[7], c.after) << c.what;
        EXPECT_EQ(services.calls, c.calls) << c.what;
        // No row clears index 7, and clearing the endless stage opens nothing either, so index 8
        // stays closed and no time is stored.
        EXPECT_FALSE(rewards.nextStageOpen()) << c.what;
        EXPECT_FALSE(rewards.newStageOpened()) << c.what;
        EXPECT_EQ(user->stageBestWave[8], -1) << c.what;
        EXPECT_EQ(user->stageBestTime[7], -1) << c.what;
    }
}

TEST_F(BattleRewardsTest, FinalStageShowsTheEpilogueAfterItsFirstClearOnly)
{
    // Index 84 is the last of the 85 stages, opened here so that it can be cleared for the first
    // time.
    user->stageBestWave[84] = 0;
    // Reads the setting anew at each call, so the checks before and after leaving see its current
    // value.
    auto viewed = [] { return ember::UserDefault::getInstance()->getBoolForKey(kSettingEpilogueViewed, false); };
    endBattle(14, 8, 100, true);
    services.calls.clear();
    BattleRewards first(gametest::noDraws(), false);
    EXPECT_TRUE(first.showEpilogue());
    // Nothing follows the last stage, so even a first clear reports no next stage.
    EXPECT_FALSE(first.nextStageOpen());
    EXPECT_EQ(services.calls, (Calls{"unlock firstDungeonClear", "progress liberation 85/85"}));
    // Written with the result, so a game closed before shows it next time.
    EXPECT_FALSE(viewed());
    // Leaving is the step that marks the epilogue as viewed; from then on the same button leads to
    // loading.
    EXPECT_EQ(first.leave(ResultButton::WorldMap), ResultExit::Epilogue);
    EXPECT_TRUE(viewed());

    endBattle(14, 8, 100, true);
    BattleRewards second(gametest::noDraws(), false);
    EXPECT_FALSE(second.showEpilogue());
    EXPECT_FALSE(second.nextStageOpen());
    EXPECT_EQ(second.leave(ResultButton::WorldMap), ResultExit::Loading);
}

TEST_F(BattleRewardsTest, GrantAddsGoldAndPointsOnceAndKeepsTheBlessing)
{
    struct Case
    {
        const char* what;
        bool blessed;
        bool progress;
        std::int32_t wave;
        std::int32_t gold, points;
    };
    // 2-3 wiped in wave 7: 1654 gold and 12 points; the tallies add 120 +
    // 50 after the blessing doubled the gold.
    const Case cases[] = {
        {"plain", false, false, 7, 1654, 12},
        {"blessed", true, false, 7, 3308, 12},
        {"blessed, saved tallies", true, true, 7, 3478, 12},
        {"blessed, one wave", true, true, 2, 0, 0},
    };
    for (const Case& c : cases) {
        endBattle(2, 3, c.wave, false);
        game()->setBlessResult(c.blessed, user->getBlessCount());
        // Removes the tallies a previous row may have saved, so they count only where the row asks
        // for them.
        user->clearTempData();
        if (c.progress) saveProgress(120, 50);
        user->gold = 1000;
        user->rankPoints = 40;
        game()->battleTime = 77;

        BattleRewards rewards(gametest::noDraws(), false);
        EXPECT_EQ(rewards.rewardGold(), c.gold) << c.what;
        EXPECT_EQ(rewards.rewardPoints(), c.points) << c.what;
        // Building the result works out the reward but pays none of it.
        EXPECT_EQ(user->getGold(), 1000.0) << c.what;
        rewards.grant();
        // The repeated call must find the reward already paid; otherwise the plain row would end
        // at 4308 gold instead of 2654.
        rewards.grant();
        EXPECT_EQ(user->getGold(), 1000.0 + c.gold) << c.what;
        EXPECT_EQ(user->rankPoints, 40 + c.points) << c.what;
        EXPECT_EQ(game()->battleTime, 0) << c.what;
        EXPECT_EQ(user->getBlessCount(), kMaxBlessCount) << c.what;
        // Granting neither spends a blessing nor clears the mark on this battle's result.
        EXPECT_EQ(game()->isBlessResult(user->getBlessCount()), c.blessed) << c.what;
    }
}

TEST_F(BattleRewardsTest, PendingRewardListIsReusedOnlyForTheSamePackCount)
{
    const Pairs stored = {{30001, 2}, {10003, 1}, {40005, 1}};
    const Pairs robes3(3, {gametest::kRobe, 1});
    struct Case
    {
        const char* what;
        // The list on disk: none, or its pack count and pairs.
        bool onDisk;
        std::int32_t storedPacks;
        Pairs storedPairs;
        std::int32_t packs;
        Pairs shown;
    };
    // The stored list is taken over when its pack count equals the battle's and matches its own
    // number of pairs. In the other rows a new list is drawn, which shows as robes. A battle with
    // 31 packs is cut to 30.
    const Case cases[] = {
        {"no list", false, 0, {}, 3, robes3},
        {"same pack count", true, 3, stored, 3, stored},
        {"other pack count", true, 3, stored, 2, Pairs(2, {gametest::kRobe, 1})},
        {"a count its pairs do not match", true, 3, {stored[0]}, 3, robes3},
        {"no packs", true, 0, {}, 0, {}},
        {"more than thirty packs", true, 3, stored, 31, Pairs(30, {gametest::kRobe, 1})},
    };
    for (const Case& c : cases) {
        // The previous row leaves its own list on disk, which the "no list" row and the others
        // must not inherit.
        std::filesystem::remove(getSavePath(kSaveKindReward));
        if (c.onDisk) {
            // The extra parentheses keep the macro from splitting its argument at the comma inside
            // the braces.
            ASSERT_TRUE((TempReward{c.storedPacks, c.storedPairs}.save()));
        }
        // 1-1 cleared: every item reachable, and level 1 below 30 waves.
        endBattle(1, 1, 10, true, c.packs);
        BattleRewards rewards(gametest::robeDraw, false);
        EXPECT_EQ(recordsOf(rewards.rewardItems()), recordsOf(c.shown)) << c.what;
        const TempReward list = rewardListOnDisk();
        // Reused or drawn, the list is on disk as soon as the rewards exist, so building them
        // again would show the same items.
        EXPECT_EQ(list.rewards, c.shown) << c.what;
        EXPECT_EQ(list.packCount, static_cast<std::int32_t>(c.shown.size())) << c.what;
        // The session's pack count follows the list, so 31 packs become 30 here too.
        EXPECT_EQ(game()->itemPackCount, static_cast<std::int32_t>(c.shown.size())) << c.what;
        EXPECT_EQ(rewards.rewardGroups(), (std::vector<std::int32_t>{3, 4, 5, 1, 2})) << c.what;
    }

    // A file of 100 pairs is refused and a new list drawn.
    std::vector<std::int32_t> values = {3, 100};
    for (int pair = 0; pair < 100; ++pair) values.insert(values.end(), {30001, 1});
    SaveWriter writer;
    for (const std::int32_t value : values) writer.put(value);
    writer.putEndMark();
    ASSERT_TRUE(writeSaveFile(getSavePath(kSaveKindReward), writer.bytes()));
    endBattle(1, 1, 10, true, 3);
    BattleRewards refused(gametest::robeDraw, false);
    EXPECT_EQ(recordsOf(refused.rewardItems()), recordsOf(robes3));

    // The endless stage draws from the deep-wave groups of the moment.
    endBattle(15, 1, 23, false, 1);
    game()->rewardGroups = {5, 6, 13};
    BattleRewards endless(gametest::robeDraw, false);
    // The session's own groups come first, and 1 and 2 follow as they do for an ordinary stage.
    EXPECT_EQ(endless.rewardGroups(), (std::vector<std::int32_t>{5, 6, 13, 1, 2}));
}

TEST_F(BattleRewardsTest, OverFullInventoryOpensNoPackButGrantsTheRest)
{
    // The limit lies between these sizes: with 250 records the four packs still open, with 251
    // none does.
    for (const std::size_t records : {std::size_t{250}, std::size_t{251}}) {
        user->inventory.assign(records, user->inventory.front());
        user->gold = 0;
        endBattle(2, 3, 7, false, 4);
        BattleRewards rewards(gametest::robeDraw, false);
        EXPECT_EQ(rewards.rewardItems().size(), records > 250 ? 0u : 4u) << records;
        // The list stays saved until the commit clears it.
        EXPECT_EQ(rewardListOnDisk().rewards.size(), 4u) << records;
        rewards.grant();
        // Gold is the same in both rounds, so an inventory that is too full holds back the items
        // alone.
        EXPECT_EQ(user->getGold(), 1654.0) << records;
    }
}

TEST_F(BattleRewardsTest, TheThreeBestUnitsGainOneLevelEach)
{
    // Units 10001 to 10004 from the new game, level 1, and 10005. The stage
    // (index 7) limits levels to 700; rank 0 needs more than level + 8
    // points.
    ASSERT_TRUE(user->addUnit(1, "Eda"));
    // Taken after addUnit, since adding a unit may move the records and leave an earlier reference
    // dangling.
    UnitRecord& soldier = user->roster[0];
    soldier.level = 5;
    // One soldier level short of opening the thief (soldier and archer 6).
    soldier.classLevels[0] = 5;
    soldier.classLevels[1] = 6;
    user->roster[4].level = 700;
    endBattle(2, 3, 15, true);
    // The pairs are unit id and contribution. At level 5, unit 10001 needs more than 13 and has
    // 50; at level 1, 10004 just passes with 10 while 10002 misses with 9.
    saveProgress(0, 0, {{10001, 50}, {10002, 9}, {10003, 80}, {10004, 10}, {10005, 5000}, {10099, 900}});

    BattleRewards rewards(gametest::noDraws(), false);
    const ember::Vector<Unit*>& ranked = rewards.buildRankedUnits();
    // 10002 has no more than 1 + 8 points, 10005 is at the stage's limit and
    // 10099 is not in the roster.
    std::vector<std::int32_t> order;
    for (const Unit* unit : ranked) order.push_back(unit->unitId);
    // The highest contribution comes first: 80, 50, 10.
    EXPECT_EQ(order, (std::vector<std::int32_t>{10003, 10001, 10004}));
    EXPECT_EQ(ranked.at(0)->battle.contribution, 80);

    services.calls.clear();
    // Two calls, but one level: a second round would bring 10003 to level 3.
    rewards.grant();
    rewards.grant();
    EXPECT_EQ(user->getUnitRecord(10003).level, 2);
    EXPECT_EQ(user->getUnitRecord(10004).level, 2);
    EXPECT_EQ(user->getUnitRecord(10002).level, 1);
    const UnitRecord levelled = user->getUnitRecord(10001);
    EXPECT_EQ(levelled.level, 6);
    // The class level rises along with the unit's level. Soldier goes from 5 to 6, which with
    // archer at 6 meets the thief's condition within the same grant.
    EXPECT_EQ(levelled.classLevels[0], 6);
    EXPECT_EQ(levelled.classLevels[3], 1) << "the thief opens";
    // Each levelled unit reports the classes it has open.
    EXPECT_EQ(services.calls, (Calls{"progress openAllClass 2/25", "progress openAllClass 3/25",
                                     "progress openAllClass 2/25"}));
}

TEST_F(BattleRewardsTest, OnlyTheFirstThreePlacesLevelUp)
{
    for (int unit = 0; unit < 2; ++unit) ASSERT_TRUE(user->addUnit(1, "Extra"));
    endBattle(2, 3, 15, true);
    saveProgress(0, 0, {{10001, 10}, {10002, 20}, {10003, 30}, {10004, 40}, {10005, 50}, {10006, 60}});
    BattleRewards rewards(gametest::noDraws(), false);
    // The ranking keeps all six, since even 10 points beat the 9 needed at level 1. The cut to
    // three places happens in grant.
    EXPECT_EQ(rewards.buildRankedUnits().size(), 6u);
    rewards.grant();
    std::vector<std::int32_t> levels;
    for (const UnitRecord& record : user->roster) levels.push_back(record.level);
    // The list is in roster order, so the last three entries are 10004 to 10006, with 40, 50 and
    // 60 points.
    EXPECT_EQ(levels, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2}));
}

} // namespace
