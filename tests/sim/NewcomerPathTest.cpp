// A newcomer's own road through the first region: the tutorial's party,
// dressed in the rest of the new game's kit and levelled only with the gold
// its stages paid, hires, changes and buys nothing; held at the design
// table's level it wins the region's last stage as it wins the others, at
// the slowest speed, seed after seed.
#include <gtest/gtest.h>

#include "FirstBattle.h"
#include "NewcomerPath.h"
#include "SimFixture.h"
#include "game/model/Item.h"
#include "game/model/NewGame.h"
#include "game/save/UserData.h"

namespace {

class NewcomerPathTest : public SimFixture
{
};

TEST_F(NewcomerPathTest, TheTutorialsPartyWearsItsKitAndBuysOnlyLevelsUpToTheTable)
{
    NewcomerOptions options;
    options.seeds = 1;
    options.lastStage = 2;
    const NewcomerReport report = walkNewcomerRoads(*env, curve, options);
    ASSERT_EQ(report.stages.size(), 2u);
    for (const NewcomerStage& row : report.stages) ASSERT_EQ(row.visits.size(), 1u);
    // The first battle as the tutorial leaves the party; the second at the
    // table's level, which the first win's gold pays for many times over.
    EXPECT_EQ(report.stages[0].visits[0].partyLevel, 1);
    ASSERT_TRUE(report.stages[0].visits[0].cleared);
    EXPECT_EQ(report.stages[1].visits[0].partyLevel, curve.expectedLevel(1, 2));

    const UserData* user = UserData::getInstance();
    ASSERT_EQ(user->roster.size(), std::size(kStartingUnits));
    const auto kitPiece = [](const StartingItems& kit) {
        return UserData::makeItemRecord(Item::createWithId(kit.itemId, kStartingItemLevel, false));
    };
    for (std::size_t i = 0; i < user->roster.size(); ++i) {
        const UnitRecord& unit = user->roster[i];
        EXPECT_EQ(unit.classId, kStartingUnits[i].classId);
        // A cap and a tunic each, from the new game's bag, and nothing else.
        EXPECT_EQ(unit.equipment[kSlotHead], kitPiece(kStartingBag[0]));
        EXPECT_EQ(unit.equipment[kSlotBody], kitPiece(kStartingBag[1]));
        EXPECT_EQ(unit.equipment[kSlotWeapon].itemId, 0);
        EXPECT_EQ(unit.equipment[kSlotAccessory].itemId, 0);
    }
    EXPECT_GT(user->getGold(), 0.0) << "gold left over, not spent beyond the table's level";
}

// A newcomer at the table's level wins the first region's boss stage in
// its first battle and loses about as many units there as in the stages
// before (the soldiers, who stand in front with no weapon).
TEST_F(NewcomerPathTest, AtTheTablesLevelTheRegionsLastStageIsWonAsItsOthers)
{
    NewcomerOptions options;
    options.seeds = 6;
    options.speed = kSpeedX1;
    const NewcomerReport report = walkNewcomerRoads(*env, curve, options);
    ASSERT_EQ(report.stages.size(), 5u);
    const std::vector<std::string> problems = checkNewcomerRoad(report);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
