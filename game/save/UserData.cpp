/*
 * Holds the running game's single set of player data and the operations that change it. UserData
 * is itself a SaveSlot with further values around it, so a change to the slot's fields is a change
 * to what the save stream carries. Live Unit and Item objects are separate from the stored
 * records: the update methods copy units into the roster, matched by id, and saveInventory copies
 * items. Formations refer to units by id but keep their own copy of the class, which has to be
 * refreshed.
 */
#include "game/save/UserData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/MacroCodes.h"
#include "game/model/NewGame.h"
#include "game/model/Stages.h"
#include "game/model/Unit.h"
#include "game/save/ArenaData.h"

namespace {

UserData* instance = nullptr;

// Where the tutorial's end places the starting units: class, unit, column, row.
constexpr FormationEntry kStartingFormation[] = {
    {1, 10001, 1, 2}, {1, 10002, 1, 1}, {2, 10003, 2, 2}, {2, 10004, 2, 1}};
constexpr std::int32_t kArenaCommentText = 21350;
constexpr std::int32_t kArenaMaxEther = 2300;

// The roster record of a unit id, or null (const or not, as the roster).
template <typename Roster>
auto findRecord(Roster& roster, std::int32_t unitId) -> decltype(&roster.front())
{
    const auto found = std::find_if(roster.begin(), roster.end(),
                                    [unitId](const UnitRecord& unit) { return unit.unitId == unitId; });
    return found != roster.end() ? &*found : nullptr;
}

// Shared by the full and the growth-only update. The copies check no bounds, so the record's
// arrays must be at least as long as the unit's.
void copyGrowth(UnitRecord& record, const Unit& unit)
{
    record.level = unit.level;
    std::copy(std::begin(unit.classLevels), std::end(unit.classLevels), record.classLevels.begin());
    std::copy(std::begin(unit.growthBonus), std::end(unit.growthBonus), record.growth.begin());
}

} // namespace

UserData* UserData::getInstance()
{
    if (!instance) {
        // Set before load runs, so a getInstance call made while loading gets this object and does
        // not start a second one.
        instance = new UserData();
        if (!instance->load()) instance->save(kSaveKindSlot);
    }
    return instance;
}

void UserData::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

UserData::UserData()
{
    setNewGameData();
}

void UserData::setNewGameData()
{
    // Resets only the slot's fields, which empties the roster and restarts unit ids at 10001
    // before addUnit runs below. Members outside SaveSlot, such as rankTier and tempData, have to
    // be reset one by one.
    static_cast<SaveSlot&>(*this) = SaveSlot{};
    blessCount = kMaxBlessCount;
    formationCapacity = 8;
    rankTier = 10000;
    arenaEnterCount = kMaxArenaEntries;
    arenaEnterWait = 0;
    arenaStanding = {};
    stageBestWave.fill(-1);
    stageBestTime.fill(-1);
    stageBestWave[0] = 0;
    ownedMacroCodes = {0, 1101, 1102, 1103, 1104, 1105};

    const GameData* game = GameData::getInstance();
    // Ids go out in table order from 10001 on, and kStartingFormation relies on those numbers.
    for (const StartingUnit& unit : kStartingUnits) addUnit(unit.classId, game->getLocalString(unit.nameText));
    if (inventory.empty()) {
        for (const StartingItems& items : kStartingBag) {
            for (int copy = 0; copy < items.copies; ++copy)
                inventory.push_back(makeItemRecord(Item::createWithId(items.itemId, kStartingItemLevel, false)));
        }
    }
    arenaAccountId = "not_registID";
    nickname = "not_registNickname";
    arenaComment = game->getLocalString(kArenaCommentText);
    nation = "nation_empty";
    tempData = std::make_unique<TempData>();
    battleEndWritten = false;
    tempReward = std::make_unique<TempReward>();
}

void UserData::addGold(double amount)
{
    // Rounds down, not towards zero: 2.7 adds 2 and -2.5 takes 3.
    gold += std::floor(amount);
}

void UserData::addBlessCount(std::int32_t n)
{
    // Summed wide, so that no amount wraps the count round.
    blessCount = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{blessCount} + n, std::numeric_limits<std::int32_t>::min(), kMaxBlessCount));
}

std::int32_t UserData::getMaxEther() const
{
    if (GameData::getInstance()->isArenaBattle) return kArenaMaxEther;
    // Rank level 3 gives 500 + 3 x 100 = 800; the sum is taken in 64 bits so that a huge level is
    // capped and does not wrap.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(500 + std::int64_t{rankLevel} * 100, INT32_MIN,
                                                              INT32_MAX));
}

std::int32_t UserData::getStageIndex(std::int32_t region, std::int32_t stage)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::getStageIndex(region, stage);
}

std::int32_t UserData::findRegionAfterStage(std::int32_t stageIndex)
{
    return ::findRegionAfterStage(stageIndex);
}

std::int32_t UserData::getStageRecord(std::int32_t region, std::int32_t stage) const
{
    const std::int32_t index = getStageIndex(region, stage);
    // -99 answers for an index outside 0 to 84 and differs from the -1 of a stage that is not
    // open.
    return index >= 0 && index < kSavedStageCount ? stageBestWave[index] : -99;
}

void UserData::completeTutorial()
{
    if (formations[0].empty()) formations[0].assign(std::begin(kStartingFormation), std::end(kStartingFormation));
    tutorialProgress = kTutorialFinished;
    save(kSaveKindSlot);
}

// Takes the highest open stage index from 5 down to 1: index 3 gives 40000, none open gives 10000.
// The tier is not part of the slot, so it must be worked out again when stageBestWave changes.
void UserData::updateRankTier()
{
    rankTier = 10000;
    for (int stage = 5; stage >= 1; --stage) {
        if (stageBestWave[stage] >= 0) {
            rankTier = 10000 * (stage + 1);
            break;
        }
    }
}

bool UserData::addUnit(std::int32_t classId, const std::string& name)
{
    if (roster.size() >= static_cast<std::size_t>(kMaxRosterUnits)) {
        ember::log("the roster holds %d units already; a unit of class %d is not added", kMaxRosterUnits, classId);
        return false;
    }
    UnitRecord unit;
    for (const std::int32_t open : {1, 2, classId}) {
        // Classes 1 and 2 start at level 1 for any unit, along with its own class: for class 7,
        // indices 0, 1 and 6 are set.
        if (open >= 1 && open <= kPlayerClassCount) unit.classLevels[open - 1] = 1;
    }
    unit.classId = classId;
    unit.level = 1;
    // Removing a unit does not lower the counter, so a later unit cannot take over an id that old
    // formation entries still name.
    unit.unitId = nextUnitId++;
    unit.skills = {0, 2001, 2002, 2003, 2004};
    unit.name = name;
    unit.conditions[0] = kConditionNearestEnemy;
    unit.actions[0] = kActionBasicAttack;
    roster.push_back(std::move(unit));
    return true;
}

// Returns a copy, so changes to it do not reach the roster. An unknown id gives a default record
// marked with kMissingUnitId, which callers must test for.
UnitRecord UserData::getUnitRecord(std::int32_t unitId) const
{
    if (const UnitRecord* record = findRecord(roster, unitId)) return *record;
    UnitRecord missing;
    missing.unitId = kMissingUnitId;
    return missing;
}

void UserData::updateUnitRecord(const Unit& unit)
{
    UnitRecord* record = findRecord(roster, unit.unitId);
    if (!record) return;
    copyGrowth(*record, unit);
    record->classId = unit.classId;
    record->unitId = unit.unitId;
    record->killCount = unit.killCount;
    record->skills = unit.learnedSkills;
    record->name = unit.name;
    for (int slot = 0; slot < kEquipSlotCount; ++slot) record->equipment[slot] = makeItemRecord(unit.equipment[slot]);
    std::copy(std::begin(unit.macroConditions), std::end(unit.macroConditions), record->conditions.begin());
    std::copy(std::begin(unit.macroActions), std::end(unit.macroActions), record->actions.begin());
}

// Writes back level, class levels and growth bonuses alone; worn items, skills, macros and kill
// count keep their stored values.
void UserData::updateUnitGrowth(const Unit& unit)
{
    if (UnitRecord* record = findRecord(roster, unit.unitId)) copyGrowth(*record, unit);
}

void UserData::removeUnit(const Unit& unit)
{
    const std::int32_t unitId = unit.unitId;
    std::erase_if(roster, [unitId](const UnitRecord& record) { return record.unitId == unitId; });
    if (currentFormation >= 0 && currentFormation < kFormationCount) {
        std::erase_if(formations[currentFormation],
                      [unitId](const FormationEntry& entry) { return entry.unitId == unitId; });
    }
}

// Needed after a unit changes class, because currentFormationCost goes by the entry's own classId.
// Entries whose unit is not in the roster keep theirs.
void UserData::refreshFormationClasses()
{
    for (std::vector<FormationEntry>& formation : formations) {
        for (FormationEntry& entry : formation) {
            if (const UnitRecord* record = findRecord(roster, entry.unitId)) entry.classId = record->classId;
        }
    }
}

ItemRecord UserData::makeItemRecord(const Item* item)
{
    return item ? item->toRecord() : ItemRecord{};
}

void UserData::saveInventory(std::span<Item* const> items)
{
    inventory.clear();
    // Past 250 items the rest is dropped. A null pointer becomes an empty record and still takes
    // up a place.
    for (const Item* item : items.first(std::min(items.size(), static_cast<std::size_t>(kMaxInventoryItems)))) {
        inventory.push_back(makeItemRecord(item));
    }
}

void UserData::sortMacroCodes()
{
    std::sort(ownedMacroCodes.begin(), ownedMacroCodes.end());
}

std::int32_t UserData::resolveMacroCode(std::int32_t code) const
{
    return ::resolveMacroCode(code, ownedMacroCodes);
}

std::int32_t UserData::getGroupCode(std::int32_t code)
{
    return ::getGroupCode(code);
}

const std::vector<FormationEntry>& UserData::currentFormationEntries() const
{
    // Static, so the returned reference stays valid after the call.
    static const std::vector<FormationEntry> kNone;
    return currentFormation >= 0 && currentFormation < kFormationCount ? formations[currentFormation] : kNone;
}

std::int32_t UserData::currentFormationCost() const
{
    const DataTables& tables = GameData::getInstance()->tables();
    std::int64_t cost = 0;
    for (const FormationEntry& entry : currentFormationEntries()) {
        // A class without parameters in the tables adds nothing to the cost.
        if (const UnitParam* param = tables.findUnitParam(entry.classId)) cost += param->ratio;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cost, 0, std::numeric_limits<std::int32_t>::max()));
}
