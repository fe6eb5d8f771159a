// The work between waves: a revival potion in a quick slot raises the
// party's fallen and the next wave comes in the same frame; otherwise each
// player unit with a revival skill in its slots pays for it from the pool
// and raises the fallen, and the board waits a frame before asking again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "BehaviourTestSupport.h"
#include "game/model/CampaignTables.h"
#include "game/save/UserData.h"

namespace {

using battletest::BehaviourTest;

constexpr std::int32_t kRevivalPotion = 5003;
constexpr std::int32_t kHealingPotion = 5001;

class BetweenWavesTest : public BehaviourTest
{
protected:
    static void fall(Unit* unit)
    {
        unit->takeDamage(unit->hp);
        unit->lastAttacker = nullptr;
    }

    std::int64_t potionCalls() const { return std::count(host.calls.begin(), host.calls.end(), "potions"); }
};

TEST_F(BetweenWavesTest, TheRevivalPotionRaisesTheFallenAndTheWaveGoesOn)
{
    // Slot 1 holds the potion but none is left; slot 3 has two.
    user->quickSlotItem = {kHealingPotion, kRevivalPotion, 0, kRevivalPotion};
    user->quickSlotCount = {3, 0, 0, 2};
    // Nobody down: nothing is used.
    EXPECT_FALSE(board->runBetweenWaves());
    EXPECT_EQ(user->quickSlotCount[3], 2);

    fall(soldier);
    fall(scout);
    host.calls.clear();
    EXPECT_FALSE(board->runBetweenWaves()) << "the next wave follows in the same frame";
    EXPECT_TRUE(soldier->alive);
    EXPECT_TRUE(scout->alive);
    EXPECT_EQ(soldier->hp, soldier->maxHp / 3);
    EXPECT_EQ(user->quickSlotCount, (std::array<std::int32_t, kQuickSlotCount>{3, 0, 0, 1}));
    EXPECT_EQ(potionCalls(), 1) << "the boxes show the count left";
}

TEST_F(BetweenWavesTest, TheEndlessRegionKeepsItsPotions)
{
    game()->currentMapIndex = kEndlessRegion;
    user->quickSlotItem = {kRevivalPotion, 0, 0, 0};
    user->quickSlotCount = {1, 0, 0, 0};
    fall(soldier);
    EXPECT_FALSE(board->runBetweenWaves());
    EXPECT_FALSE(soldier->alive);
    EXPECT_EQ(user->quickSlotCount[0], 1);
}

TEST_F(BetweenWavesTest, EachReviverPaysForTheAllyItRaises)
{
    Unit* first = addUnit(17, kSidePlayer, 2, 4);
    Unit* second = addUnit(17, kSidePlayer, 2, 6);
    // The skill sits in any slot; the level the fight asks for does not
    // matter between waves.
    setMacros(first, {{1102, 2001}, {1501, 2147}});
    setMacros(second, {{1501, 2147}});
    fall(soldier);
    fall(scout);
    board->playerEther = 400;

    EXPECT_TRUE(board->runBetweenWaves()) << "the board asks again next frame";
    EXPECT_TRUE(soldier->alive);
    EXPECT_TRUE(scout->alive);
    EXPECT_EQ(board->playerEther, 100);
    EXPECT_EQ(first->currentAction, 2147);
    EXPECT_EQ(second->currentAction, 2147);
    // Nobody left down: nothing more is cast.
    EXPECT_FALSE(board->runBetweenWaves());
    EXPECT_EQ(board->playerEther, 100);
}

TEST_F(BetweenWavesTest, ARevivalWaitsForItsEtherAndItsVoice)
{
    Unit* cleric = addUnit(17, kSidePlayer, 2, 4);
    setMacros(cleric, {{1501, 2147}});
    fall(soldier);
    board->playerEther = 149;
    EXPECT_FALSE(board->runBetweenWaves());
    EXPECT_FALSE(soldier->alive);

    board->playerEther = 150;
    cleric->skillsEnabled = false;
    EXPECT_FALSE(board->runBetweenWaves()) << "a silenced cleric casts nothing";
    EXPECT_FALSE(soldier->alive);

    // The other side's revivers are not asked.
    Unit* monster = addUnit(70, kSideEnemy, 10, 4);
    setMacros(monster, {{1504, 2147}});
    board->enemyEther = 1000;
    fall(goblin);
    EXPECT_FALSE(board->runBetweenWaves());
    EXPECT_EQ(board->enemyEther, 1000);
}

TEST_F(BetweenWavesTest, ThePriestRaisesEveryFallenAllyAtOnce)
{
    Unit* priest = addUnit(23, kSidePlayer, 2, 4);
    setMacros(priest, {{1501, 2165}});
    Unit* archer = addUnit(2, kSidePlayer, 3, 4);
    fall(soldier);
    fall(scout);
    fall(archer);
    fall(goblin);
    board->playerEther = 300;
    EXPECT_TRUE(board->runBetweenWaves());
    for (Unit* unit : {soldier, scout, archer}) EXPECT_TRUE(unit->alive) << unit->classId;
    EXPECT_FALSE(goblin->alive) << "only the priest's side";
    EXPECT_EQ(board->playerEther, 0);
}

} // namespace
