// A new player's first fight: stage 1-1 with the party the formation
// tutorial leaves (the new game's units, armed and dressed as it has them, with
// the one item the tutorial has worn), won in nine seeds of ten or more at
// the speed a new game starts at and at the slowest.
#include <gtest/gtest.h>

#include "FirstBattle.h"
#include "SimFixture.h"
#include "game/model/Unit.h"
#include "game/save/UserData.h"

namespace {

class FirstBattleTest : public SimFixture
{
};

TEST_F(FirstBattleTest, TheTutorialsPartyIsTheNewGamesAtLevelOne)
{
    fieldTutorialParty(*env);
    const UserData* user = UserData::getInstance();
    ASSERT_EQ(user->currentFormationEntries().size(), 4u);
    int worn = 0;
    for (const UnitRecord& unit : user->roster) {
        EXPECT_EQ(unit.level, 1);
        for (const ItemRecord& item : unit.equipment) worn += item.itemId != 0 ? 1 : 0;
    }
    // A weapon, a cap and a tunic each, and the bag's ring on the last unit
    // placed.
    EXPECT_EQ(worn, 13);
    EXPECT_NE(user->roster.back().equipment[kSlotAccessory].itemId, 0);
    EXPECT_TRUE(user->inventory.empty());
}

TEST_F(FirstBattleTest, IsWonInNineSeedsOfTenAtTheNewGamesSpeed)
{
    EXPECT_GE(fightFirstBattles(*env, 1, 10, kSpeedX2).wins(), 9);
}

TEST_F(FirstBattleTest, IsWonInNineSeedsOfTenAtTheSlowestSpeed)
{
    EXPECT_GE(fightFirstBattles(*env, 1, 10, kSpeedX1).wins(), 9);
}

} // namespace
