// A new player's first fight: stage 1-1 with the party the formation
// tutorial leaves (the new game's units on the tiles its arrow shows, the
// one item it has them put on), won in nine seeds of ten or more at the
// speed a new game starts at and at the slowest.
#include <gtest/gtest.h>

#include "FirstBattle.h"
#include "SimFixture.h"
#include "game/model/NewGame.h"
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
    // The bag's first item, a cap, on the last unit placed; the rest of the
    // bag stays in it.
    EXPECT_EQ(worn, 1);
    EXPECT_NE(user->roster.back().equipment[kSlotHead].itemId, 0);
    EXPECT_EQ(user->inventory.size(), 7u);
    const std::vector<FormationEntry>& placed = user->currentFormationEntries();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].tileX, kTutorialTiles[i].column);
        EXPECT_EQ(placed[i].tileY, kTutorialTiles[i].row);
    }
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
