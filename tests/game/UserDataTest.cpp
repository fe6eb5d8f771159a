// The save slot in memory: a new game, gold and blesses, stages, the roster,
// formations, inventory and macro codes.
#include <gtest/gtest.h>

#include <vector>

#include "SaveTestSupport.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"

namespace {

using gametest::SaveTest;

// The tests reach the one shared save slot through slot() and write its fields directly to set up
// a state, then check what a method makes of it.
class UserDataTest : public SaveTest
{
protected:
    UserData* slot() { return UserData::getInstance(); }
};

TEST_F(UserDataTest, NewGame)
{
    UserData* data = slot();
    // The loop below indexes four units, so a shorter roster has to end the test here.
    ASSERT_EQ(data->roster.size(), 4u);
    const std::int32_t classes[] = {1, 1, 2, 2};
    const char* names[] = {"Aldo", "Cato", "Bera", "Dara"};
    for (int i = 0; i < 4; ++i) {
        const UnitRecord& unit = data->roster[i];
        EXPECT_EQ(unit.unitId, 10001 + i);
        EXPECT_EQ(unit.classId, classes[i]);
        EXPECT_EQ(unit.level, 1);
        EXPECT_EQ(unit.name, names[i]);
        // Class levels are indexed by class id minus one: classes 1 and 2 start open at level 1
        // and class 3 is still at 0, whichever class the unit has.
        EXPECT_EQ(unit.classLevels[0], 1);
        EXPECT_EQ(unit.classLevels[1], 1);
        EXPECT_EQ(unit.classLevels[2], 0);
        EXPECT_EQ(unit.skills, (std::vector<std::int32_t>{0, 2001, 2002, 2003, 2004}));
        EXPECT_EQ(unit.conditions[0], 1102);
        EXPECT_EQ(unit.actions[0], 2001);
        EXPECT_EQ(unit.conditions[1], 0);
        for (const ItemRecord& worn : unit.equipment) EXPECT_EQ(worn.type, 0);
    }
    // The four starting units took 10001 to 10004.
    EXPECT_EQ(data->nextUnitId, 10005);
    ASSERT_EQ(data->inventory.size(), 8u);
    // Four head pieces come first, then four body pieces; the checks look at both ends of the two
    // runs.
    EXPECT_EQ(data->inventory[0].itemId, 11001);
    EXPECT_EQ(data->inventory[0].type, kItemHead);
    EXPECT_EQ(data->inventory[3].itemId, 11001);
    EXPECT_EQ(data->inventory[4].itemId, 21001);
    EXPECT_EQ(data->inventory[7].itemId, 21001);
    EXPECT_EQ(data->inventory[7].type, kItemBody);
    EXPECT_EQ(data->getBlessCount(), 50);
    EXPECT_EQ(data->arenaEnterCount, 8);
    EXPECT_EQ(data->formationCapacity, 8);
    EXPECT_EQ(data->stageBestWave[0], 0);
    // -1 marks a stage not opened yet, while 0, as on the first stage, means opened with no wave
    // to its record.
    for (int stage = 1; stage < kSavedStageCount; ++stage) EXPECT_EQ(data->stageBestWave[stage], -1);
    EXPECT_EQ(data->stageBestTime[0], -1);
    EXPECT_EQ(data->ownedMacroCodes, (std::vector<std::int32_t>{0, 1101, 1102, 1103, 1104, 1105}));
    EXPECT_EQ(data->arenaAccountId, "not_registID");
    EXPECT_EQ(data->nickname, "not_registNickname");
    EXPECT_EQ(data->arenaComment, "Hello!");
    EXPECT_EQ(data->nation, "nation_empty");
    EXPECT_EQ(data->rankTier, 10000);
    EXPECT_FALSE(data->hasBattleProgress());
    // The new game is on disk at once.
    EXPECT_EQ(saveFiles(), (std::vector<std::string>{"saveData.sav"}));
}

TEST_F(UserDataTest, GoldAddsWholeAmounts)
{
    UserData* data = slot();
    data->addGold(12.7);
    EXPECT_EQ(data->getGold(), 12.0);
    // Rounding goes down, not toward zero: taking 0.5 from 12 leaves 11, where cutting the amount
    // to its whole part would leave 12.
    data->addGold(-0.5);
    EXPECT_EQ(data->getGold(), 11.0);
}

// At most 50, with no floor: the screens test the count before they spend.
// No amount wraps it round.
TEST_F(UserDataTest, BlessCountStopsAtFiftyAndHasNoFloor)
{
    struct Case
    {
        std::int32_t start, added, result;
    };
    // 48 + 5 is cut to 50. 10 + INT_MAX doesn't fit 32 bits and must also end at 50, not at a
    // negative count. INT_MIN + 10 just fits and is kept exactly, while -5 + INT_MIN would fall
    // below the range and stays at INT_MIN.
    for (const Case c : {Case{48, 5, 50}, {50, -1, 49}, {0, -1, -1}, {3, -10, -7}, {10, INT_MAX, 50},
                         {10, INT_MIN, INT_MIN + 10}, {-5, INT_MIN, INT_MIN}}) {
        UserData* data = slot();
        data->blessCount = c.start;
        data->addBlessCount(c.added);
        EXPECT_EQ(data->getBlessCount(), c.result) << c.start << " + " << c.added;
    }
}

TEST_F(UserDataTest, StagesEtherAndRankTier)
{
    UserData* data = slot();
    EXPECT_EQ(UserData::getStageIndex(14, 8), 84);
    EXPECT_EQ(UserData::getStageIndex(15, 1), 85);
    // Stages 1 and 7 share index 85, so past stage 84 the index no longer tells stages apart;
    // getStageRecord answers -99 there.
    EXPECT_EQ(UserData::getStageIndex(15, 7), 85);
    EXPECT_EQ(UserData::findRegionAfterStage(4), 2);
    EXPECT_EQ(UserData::findRegionAfterStage(71), 0);
    data->stageBestWave[84] = 3;
    EXPECT_EQ(data->getStageRecord(14, 8), 3);
    EXPECT_EQ(data->getStageRecord(15, 1), -99);
    // Stages before the first have no record either.
    EXPECT_EQ(data->getStageRecord(1, 0), -99);
    EXPECT_EQ(data->getStageRecord(1, 1), 0);

    data->rankLevel = 3;
    EXPECT_EQ(data->getMaxEther(), 800);
    // The arena flag alone lifts the limit by 1500; the rank level stays 3.
    game()->isArenaBattle = true;
    EXPECT_EQ(data->getMaxEther(), 2300);

    struct Case
    {
        int openedUpTo;
        std::int32_t tier;
    };
    // The tier is 10000 for each opened stage up to six: opening indexes 0 to 4 gives 50000, 0 to
    // 5 gives 60000, and 0 to 9 still 60000.
    for (const Case c : {Case{0, 10000}, {1, 20000}, {4, 50000}, {5, 60000}, {9, 60000}}) {
        // Closes the stages of the case before, and drops the 3 stored for stage 84 above.
        data->stageBestWave.fill(-1);
        for (int stage = 0; stage <= c.openedUpTo; ++stage) data->stageBestWave[stage] = 0;
        data->updateRankTier();
        EXPECT_EQ(data->rankTier, c.tier) << c.openedUpTo;
    }
}

TEST_F(UserDataTest, RosterStopsAtFifty)
{
    UserData* data = slot();
    while (data->roster.size() < 50) ASSERT_TRUE(data->addUnit(3, "recruit"));
    // A refused unit must not use up an id, so the next id is compared across the failed call.
    const std::int32_t next = data->nextUnitId;
    EXPECT_FALSE(data->addUnit(3, "one too many"));
    EXPECT_EQ(data->roster.size(), 50u);
    EXPECT_EQ(data->nextUnitId, next);
    // A unit of class 3 opens classes 1, 2 and 3.
    EXPECT_EQ(data->roster.back().classLevels[2], 1);
}

TEST_F(UserDataTest, UnitRecordsFollowTheirUnits)
{
    UserData* data = slot();
    // An unknown id gives a record marked kMissingUnitId rather than an error, so callers have to
    // test the id.
    EXPECT_EQ(data->getUnitRecord(424242).unitId, kMissingUnitId);
    EXPECT_TRUE(data->getUnitRecord(424242).skills.empty());

    // The unit has the id of the roster's Cato but class 3 where the record has class 1, so the
    // checks can tell which update writes the class.
    Unit* unit = Unit::create(3, kSidePlayer, 10002, {}, 7, true);
    ASSERT_NE(unit, nullptr);
    unit->killCount = 12;
    unit->growthBonus[kStatAttack] = 2.5f;
    unit->classLevels[2] = 7;
    unit->learnedSkills = {0, 2001, 2102};
    unit->name = "Renamed";
    unit->macroConditions[1] = 1201;
    unit->macroActions[1] = 2102;
    unit->setEquipment(kSlotWeapon, Item::createWithRecord({.type = 3, .itemId = 31001, .level = 1}, false));

    // The growth update stores level, class levels and growth, and leaves class and name as they
    // were; the full update further down writes those too.
    data->updateUnitGrowth(*unit);
    UnitRecord record = data->getUnitRecord(10002);
    EXPECT_EQ(record.level, 7);
    EXPECT_EQ(record.classLevels[2], 7);
    EXPECT_EQ(record.growth[kStatAttack], 2.5f);
    EXPECT_EQ(record.classId, 1);
    EXPECT_EQ(record.name, "Cato");

    data->updateUnitRecord(*unit);
    // The record is a copy, so it has to be read again after the update.
    record = data->getUnitRecord(10002);
    EXPECT_EQ(record.classId, 3);
    EXPECT_EQ(record.killCount, 12);
    EXPECT_EQ(record.skills, unit->learnedSkills);
    EXPECT_EQ(record.name, "Renamed");
    EXPECT_EQ(record.conditions[1], 1201);
    EXPECT_EQ(record.actions[1], 2102);
    EXPECT_EQ(record.equipment[kSlotWeapon].itemId, 31001);
    // A slot with nothing worn is saved as a default record.
    EXPECT_EQ(record.equipment[kSlotHead], ItemRecord{});

    // A unit the roster lacks changes nothing.
    Unit* stranger = Unit::create(3, kSidePlayer, 99999, {}, 9, true);
    const std::vector<UnitRecord> before = data->roster;
    data->updateUnitRecord(*stranger);
    data->updateUnitGrowth(*stranger);
    data->removeUnit(*stranger);
    EXPECT_EQ(data->roster, before);
}

TEST_F(UserDataTest, RemovingAUnitLeavesOtherFormations)
{
    UserData* data = slot();
    data->completeTutorial();
    EXPECT_EQ(data->tutorialProgress, 26);
    ASSERT_EQ(data->formations[0].size(), 4u);
    EXPECT_EQ(data->formations[0][2], (FormationEntry{2, 10003, 2, 2}));
    data->formations[1] = data->formations[0];
    // Removal takes the unit out of the current formation alone: formation 1 drops to three
    // entries, and formation 0 keeps its entry for 10003.
    data->currentFormation = 1;

    Unit* unit = Unit::create(2, kSidePlayer, 10003, {}, 1, true);
    data->removeUnit(*unit);
    EXPECT_EQ(data->getUnitRecord(10003).unitId, kMissingUnitId);
    EXPECT_EQ(data->roster.size(), 3u);
    EXPECT_EQ(data->formations[1].size(), 3u);
    EXPECT_EQ(data->formations[0].size(), 4u);

    // A second tutorial end leaves a formation that holds units alone.
    data->completeTutorial();
    // The roster is down to three units, so four entries show that the formation was not built
    // again from it.
    EXPECT_EQ(data->formations[0].size(), 4u);

    data->roster[0].classId = 8;
    // Classes are refreshed in both formations, not just the current one.
    data->refreshFormationClasses();
    EXPECT_EQ(data->formations[0][0].classId, 8);
    EXPECT_EQ(data->formations[1][0].classId, 8);
    // The removed unit's entry keeps its class.
    EXPECT_EQ(data->formations[0][2].classId, 2);
}

TEST_F(UserDataTest, InventoryKeepsTheFirst250)
{
    UserData* data = slot();
    std::vector<Item*> items;
    for (int i = 0; i < 300; ++i) {
        // The null at index 1 keeps its place as an empty record, so it counts toward the 250 and
        // the items after it don't move up.
        items.push_back(i == 1 ? nullptr : Item::createWithRecord({.type = 2, .itemId = 21001 + i % 2, .level = 1},
                                                                  false));
    }
    data->saveInventory(items);
    ASSERT_EQ(data->inventory.size(), 250u);
    EXPECT_EQ(data->inventory[0].itemId, 21001);
    EXPECT_EQ(data->inventory[1], ItemRecord{});
    EXPECT_EQ(UserData::makeItemRecord(nullptr), ItemRecord{});
}

TEST_F(UserDataTest, MacroCodes)
{
    UserData* data = slot();
    data->ownedMacroCodes = {1420, 1105, 1210};
    data->sortMacroCodes();
    EXPECT_EQ(data->ownedMacroCodes, (std::vector<std::int32_t>{1105, 1210, 1420}));
    struct Case
    {
        std::int32_t code, resolved;
    };
    // The answer depends on the owned codes. 1210 is owned and stands for itself; 1211 is not and
    // falls back to 1102, which need not be owned. 1903 gives 1420 while that is owned, and 1104
    // once the list is empty. 1305 has no fallback and gives 0.
    for (const Case c : {Case{1903, 1420}, {1901, 1102}, {1210, 1210}, {1211, 1102}, {1305, 0}}) {
        EXPECT_EQ(data->resolveMacroCode(c.code), c.resolved) << c.code;
    }
    data->ownedMacroCodes.clear();
    EXPECT_EQ(data->resolveMacroCode(1903), 1104);
    // The group code is static, so it doesn't depend on the list just cleared.
    EXPECT_EQ(UserData::getGroupCode(1904), 1436);
    EXPECT_EQ(UserData::getGroupCode(1902), 1410);
}

} // namespace
