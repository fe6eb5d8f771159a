// The battle in progress and the pending rewards on their own files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SaveTestSupport.h"
#include "game/model/Unit.h"
#include "game/save/BattleFiles.h"
#include "game/save/SaveStream.h"

namespace {

using gametest::SaveTest;
using gametest::streamBytes;
using Values = std::vector<std::int32_t>;

// Saves battles and pending rewards through the game's own calls, reads the files back and
// compares them with what was given. The tests build unit states with chosen flags, hand them to
// the save slot's object, then load a fresh record from disk, so a value counts only if it went
// through the file. Damaged input goes the other way: hand-built number lists are written as save
// files, and the loader must accept or refuse them. The game state has to be set before a save,
// because the save reads position, packs and times from it.
BattleUnitState unitState(std::int32_t unitId, std::int32_t side, bool summoned = false)
{
    BattleUnitState state;
    state.valid = true;
    state.alive = true;
    state.summoned = summoned;
    // The link and the two buff pairs make a comparison of entries cover the nested list as well
    // as the plain numbers.
    state.entry = {.flag = true, .unitId = unitId, .classId = 1, .side = side, .hp = 50, .value = 3, .level = 2,
                   .linkedSide = 1, .linkedUnitId = 10001, .buffs = {{7, 8}, {9, 10}}};
    return state;
}

// The header of a battle file: valid, position, ether, packs, time, bless,
// quick slots; then the unit count.
Values battleHeader(std::int32_t unitCount)
{
    // The four quick slots take indexes 9 to 16 and the unit count index 17, so the first unit
    // starts at index 18. The damaged cases patch values by these fixed positions, so a field
    // added here moves them.
    return {1, 3, 2, 4, 100, 200, 5, 61, 0, 5001, 2, 0, 0, 0, 0, 0, 0, unitCount};
}

class BattleFilesTest : public SaveTest
{
protected:
    // A battle in region 3, stage 2, wave 4 (from 61 s on), five packs up.
    void placeBattle()
    {
        game()->currentMapIndex = 3;
        game()->currentStage = 2;
        game()->currentWave = 4;
        game()->itemPackCount = 5;
        // The saved battleTime comes from this wave start, not from the running clock.
        game()->waveStartTime = 61;
    }

    // Drops the result of load(), so callers judge the outcome by the valid flag and the fields.
    TempData loadBattle()
    {
        TempData battle;
        battle.load();
        return battle;
    }
};

TEST_F(BattleFilesTest, ProgressRoundTrip)
{
    UserData* data = UserData::getInstance();
    placeBattle();
    game()->blessResult = true;
    data->quickSlotItem = {5001, 5002, 0, 0};
    data->quickSlotCount = {2, 1, 0, 0};

    std::vector<BattleUnitState> units;
    units.push_back(unitState(10001, kSidePlayer));
    units.push_back(unitState(20001, kSideEnemy));
    BattleUnitState dead = unitState(10002, kSidePlayer);
    dead.alive = false;
    units.push_back(dead);
    BattleUnitState invalid = unitState(10003, kSidePlayer);
    invalid.valid = false;
    units.push_back(invalid);
    // These are two more than a save takes. The ids run from 30001 to 30014, so the last one kept
    // is 30012.
    for (std::int32_t i = 0; i < 14; ++i) units.push_back(unitState(30001 + i, kSidePlayer, true));
    data->saveBattleProgress(100, 200, units);

    // Enemies, the dead and the invalid stay out; 12 of the 14 summons go in.
    const TempData loaded = loadBattle();
    EXPECT_EQ(loaded, *data->tempData);
    EXPECT_TRUE(loaded.valid);
    EXPECT_TRUE(loaded.blessResult);
    EXPECT_EQ(loaded.region, 3);
    EXPECT_EQ(loaded.stage, 2);
    EXPECT_EQ(loaded.wave, 4);
    EXPECT_EQ(loaded.boardEtherA, 100);
    EXPECT_EQ(loaded.boardEtherB, 200);
    EXPECT_EQ(loaded.itemPackCount, 5);
    EXPECT_EQ(loaded.battleTime, 61);
    EXPECT_EQ(loaded.quickSlotItem, data->quickSlotItem);
    EXPECT_EQ(loaded.quickSlotCount, data->quickSlotCount);
    // One living player unit and 12 summons make 13.
    ASSERT_EQ(loaded.units.size(), 13u);
    EXPECT_EQ(loaded.units[0], units[0].entry);
    // The summon was handed over with kSidePlayer; the save itself changes the side.
    EXPECT_EQ(loaded.units[1].side, kSideSummoned);
    EXPECT_EQ(loaded.units.back().unitId, 30012);

    EXPECT_TRUE(data->hasBattleProgress());
    EXPECT_EQ(data->getSavedBattleUnit(30005).side, kSideSummoned);
    // The enemy was never saved, so the lookup gives a placeholder entry instead of failing.
    const TempUnitEntry missing = data->getSavedBattleUnit(20001);
    EXPECT_EQ(missing.unitId, kMissingUnitId);
    EXPECT_EQ(missing.hp, 0);
    EXPECT_TRUE(missing.buffs.empty());

    // The slot's next load brings the battle back.
    EXPECT_TRUE(reload()->hasBattleProgress());
    EXPECT_EQ(UserData::getInstance()->tempData->units.size(), 13u);

    // Without blesses the flag is off whatever was chosen.
    UserData::getInstance()->blessCount = 0;
    UserData::getInstance()->saveBattleProgress(1, 2, {});
    EXPECT_FALSE(loadBattle().blessResult);
}

TEST_F(BattleFilesTest, ClearedBattleLoadsAsNone)
{
    UserData* data = UserData::getInstance();
    data->saveBattleProgress(1, 2, {unitState(10001, kSidePlayer)});
    data->clearTempData();
    EXPECT_FALSE(data->hasBattleProgress());
    TempData battle;
    // A cleared battle still has a file that reads well, so load() succeeds and gives the default
    // record. Only a missing or unreadable file makes it fail.
    EXPECT_TRUE(battle.load());
    EXPECT_EQ(battle, TempData{});
    EXPECT_FALSE(reload()->hasBattleProgress());
}

// A battle's end is written once, with everything its result reads and the
// number after the slot's last granted battle; nothing turns it back into a
// battle to fight. A record whose number the slot holds is left over from a
// commit cut short, and is dropped at the next start.
TEST_F(BattleFilesTest, TheEndIsWrittenOnceWithTheNextBattleNumber)
{
    UserData* data = UserData::getInstance();
    data->lastGrantedBattle = 4;
    ASSERT_TRUE(data->save(kSaveKindSlot));
    placeBattle();
    game()->battleTime = 75;
    game()->stageCleared = true;
    // A progress save comes first, with other ethers and another unit, so the checks below show
    // that the end replaces it rather than adding to it.
    data->saveBattleProgress(1, 2, {unitState(10001, kSidePlayer)});
    int writes = 0;
    // The hook hears several points of a write; counting only this one gives one per file written.
    setSaveWriteHook([&](SaveWritePoint point) { writes += point == SaveWritePoint::kNewBytesSynced ? 1 : 0; });

    ASSERT_TRUE(data->recordBattleEnd(100, 200, {unitState(10002, kSidePlayer)}));
    EXPECT_EQ(writes, 1);
    TempData ended = loadBattle();
    EXPECT_EQ(ended, *data->tempData);
    EXPECT_TRUE(ended.valid && ended.ended && ended.cleared);
    EXPECT_EQ(ended.battleSerial, 5);
    EXPECT_EQ(ended.endTime, 75);
    // The two times stay apart: 61 is the start of the wave, 75 the clock when the battle ended.
    EXPECT_EQ(ended.battleTime, 61);
    EXPECT_EQ(ended.boardEtherA, 100);
    EXPECT_EQ(ended.boardEtherB, 200);
    EXPECT_EQ(ended.itemPackCount, 5);
    ASSERT_EQ(ended.units.size(), 1u);
    EXPECT_EQ(ended.units[0].unitId, 10002);

    // Written: ending again, or a progress save after the end, writes nothing.
    game()->stageCleared = false;
    EXPECT_TRUE(data->recordBattleEnd());
    EXPECT_TRUE(data->recordBattleEnd(1, 1, {}));
    data->saveBattleProgress(1, 1, {});
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(loadBattle(), ended);
    // An ended battle is still valid, but it no longer counts as progress, so it cannot be
    // resumed.
    EXPECT_TRUE(data->hasEndedBattle());
    EXPECT_FALSE(data->hasBattleProgress());

    struct Case
    {
        const char* what;
        std::int32_t granted;
        bool shownAgain;
    };
    // The record on file has number 5. It is kept while the slot's number is lower, as with 4, and
    // dropped once it is equal or higher, as with 5 and 9.
    const Case cases[] = {{"not yet granted", 4, true}, {"granted", 5, false}, {"a later one granted", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::getInstance()->lastGrantedBattle = c.granted;
        // The number must be in the slot's file, since reload() reads it from there. This save
        // counts as a write too, so the counter is reset after it.
        ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
        writes = 0;
        testing::internal::CaptureStdout();
        UserData* next = reload();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(next->hasEndedBattle(), c.shownAgain);
        EXPECT_FALSE(next->hasBattleProgress());
        EXPECT_EQ(log.find("battle 5 is already in the save slot") != std::string::npos, !c.shownAgain) << log;
        // The load itself writes nothing.
        EXPECT_EQ(writes, 0);
        // The record is dropped in memory only. The file keeps battle 5, which lets the next case
        // start from the same bytes.
        EXPECT_EQ(loadBattle(), ended);
    }

    // An end written by an older game has no number: it is shown, and takes
    // its number before its result can be granted.
    writes = 0;
    UserData::getInstance()->lastGrantedBattle = 4;
    ASSERT_TRUE(UserData::getInstance()->save(kSaveKindSlot));
    Values olderEnd = battleHeader(0);
    // A first value of 2 instead of 1 marks the battle as ended.
    olderEnd[0] = 2;
    // After the units come the cleared flag and the end time, then the end mark, with no battle
    // number between them.
    olderEnd.insert(olderEnd.end(), {1, 75, kStreamEndMark});
    ASSERT_TRUE(writeSaveFile(getSavePath(kSaveKindBattle), streamBytes(olderEnd)));
    UserData* older = reload();
    ASSERT_TRUE(older->hasEndedBattle());
    EXPECT_EQ(older->tempData->battleSerial, 0);
    EXPECT_TRUE(older->tempData->cleared);
    EXPECT_TRUE(older->recordBattleEnd());
    EXPECT_EQ(loadBattle().battleSerial, 5);
    EXPECT_TRUE(older->recordBattleEnd());
    // The three writes are the slot, the hand-built battle file and the first recordBattleEnd(),
    // which adds number 5. The second call finds the number set and writes nothing.
    EXPECT_EQ(writes, 3);
}

TEST_F(BattleFilesTest, DamagedBattleFiles)
{
    // One unit is 12 numbers: the class is the second, and the tenth is the buff count, here 1,
    // followed by the pair 7 and 8.
    const Values oneUnit = {10001, 1, 1, 50, 3, 2, 0, 0, 1, 1, 7, 8};
    // The stated count and the units really written are separate arguments, so a case can make
    // them disagree.
    auto withUnits = [&](std::int32_t count, int units) {
        Values values = battleHeader(count);
        for (int i = 0; i < units; ++i) values.insert(values.end(), oneUnit.begin(), oneUnit.end());
        values.push_back(kStreamEndMark);
        return values;
    };
    struct Case
    {
        std::string name;
        Values values;
        bool loads;
        std::size_t units;
    };
    Values noEndMark = withUnits(1, 1);
    noEndMark.pop_back();
    Values unknownClass = withUnits(1, 1);
    // Index 19 is 18 for the first unit plus 1 for its class.
    unknownClass[19] = 40;
    Values tooManyBuffs = withUnits(1, 1);
    // Index 27 is the unit's buff count, set one above the limit.
    tooManyBuffs[27] = kMaxSavedBuffs + 1;
    // The limit is 99 units. The file with 100 holds all of them and is still refused, so it is
    // the count that decides, not a lack of data.
    const Case cases[] = {
        {"one unit", withUnits(1, 1), true, 1},
        {"no units", withUnits(0, 0), true, 0},
        {"a count below 0 means none", withUnits(-3, 0), true, 0},
        {"99 units", withUnits(99, 99), true, 99},
        {"100 units", withUnits(100, 100), false, 0},
        {"a count beyond the units", withUnits(2, 1), false, 0},
        {"no end mark", noEndMark, false, 0},
        {"a class that does not exist", unknownClass, false, 0},
        {"too many buffs", tooManyBuffs, false, 0},
        {"a file of 32 bytes", {1, 3, 2, 4, 100}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeSaveFile(getSavePath(kSaveKindBattle), streamBytes(c.values)));
        const TempData battle = loadBattle();
        EXPECT_EQ(battle.valid, c.loads);
        // A refused file leaves no units behind, not even those read before the bad value.
        EXPECT_EQ(battle.units.size(), c.units);
    }
    // Files shorter than a cipher block, and none at all.
    setFileBytes(getSavePath(kSaveKindBattle), "short");
    EXPECT_FALSE(loadBattle().valid);
    std::filesystem::remove(getSavePath(kSaveKindBattle));
    TempData none;
    EXPECT_FALSE(none.load());
}

TEST_F(BattleFilesTest, PendingRewards)
{
    TempReward reward;
    reward.packCount = 3;
    reward.rewards = {{10001, 1}, {30001, 4}, {5002, 1}};
    reward.battleSerial = 12;
    ASSERT_TRUE(reward.save());
    TempReward loaded;
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded, reward);

    loaded.clear();
    TempReward cleared;
    // This stale value must be gone after the load, which shows that load() resets the record and
    // does not just fill it.
    cleared.packCount = 9;
    EXPECT_TRUE(cleared.load());
    EXPECT_EQ(cleared, TempReward{});

    struct Case
    {
        std::string name;
        Values values;
        bool loads;
        std::size_t rewards;
    };
    // Each list is the pack count, the number of rewards, the pairs of item and amount, and a
    // closing 2016. None carries a battle number, and the first two load all the same.
    const Case cases[] = {
        {"no rewards", {4, 0, 2016}, true, 0},
        {"99 rewards", [] {
             Values v{4, 99};
             for (int i = 0; i < 99; ++i) v.insert(v.end(), {20001, 1});
             v.push_back(2016);
             return v;
         }(), true, 99},
        {"a count above 99", {4, 100, 20001, 1, 2016}, false, 0},
        {"a count below 0", {4, -1, 2016}, false, 0},
        {"a count beyond the pairs", {4, 3, 20001, 1, 2016}, false, 0},
        {"an item the tables lack", {4, 1, 20077, 1, 2016}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeSaveFile(getSavePath(kSaveKindReward), streamBytes(c.values)));
        TempReward read;
        // A leftover reward shows that the list is emptied on failure as well as on success.
        read.rewards = {{1, 1}};
        EXPECT_EQ(read.load(), c.loads);
        EXPECT_EQ(read.rewards.size(), c.rewards);
        // The pack count is kept as read either way.
        EXPECT_EQ(read.packCount, 4);
    }
    std::filesystem::remove(getSavePath(kSaveKindReward));
    TempReward none;
    EXPECT_FALSE(none.load());
}

// A unit counts as summoned when it has an owner. The side stays kSidePlayer in this state;
// changing it to kSideSummoned is left to the save.
TEST_F(BattleFilesTest, UnitStateFromTheUnit)
{
    Unit* owner = Unit::create(1, kSidePlayer, 10001, {}, 3, true);
    Unit* summon = Unit::create(3, kSidePlayer, 10050, {}, 5, true);
    summon->owner = owner;
    summon->hp = 17;
    const BattleUnitState state = battleUnitState(*summon);
    EXPECT_EQ(state.valid, summon->isValid());
    EXPECT_TRUE(state.alive);
    EXPECT_TRUE(state.summoned);
    EXPECT_EQ(state.entry.unitId, 10050);
    EXPECT_EQ(state.entry.classId, 3);
    EXPECT_EQ(state.entry.side, kSidePlayer);
    EXPECT_EQ(state.entry.hp, 17);
    EXPECT_EQ(state.entry.level, 5);
    EXPECT_FALSE(battleUnitState(*owner).summoned);
}

} // namespace
