// The battle in progress, or the one that has ended, as the save slot keeps
// it.
#include <algorithm>

#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/save/UserData.h"

namespace {

// Where the battle stands, as GameData has it: stage, wave, packs picked
// up and the bless flag.
void takePlace(TempData& battle, GameData& game, std::int32_t blessCount)
{
    battle.region = game.currentMapIndex;
    battle.stage = game.currentStage;
    battle.wave = game.currentWave;
    battle.itemPackCount = game.itemPackCount;
    battle.blessResult = game.isBlessResult(blessCount);
}

// The battle's progress as it stands: its place, the two tallies, the clock
// at the wave's start, the quick slots and the surviving units of the
// player's side.
void takeProgress(TempData& battle, const SaveSlot& slot, std::int32_t etherA, std::int32_t etherB,
                  const std::vector<BattleUnitState>& units)
{
    GameData* game = GameData::getInstance();
    battle.valid = true;
    takePlace(battle, *game, slot.blessCount);
    battle.boardEtherA = etherA;
    battle.boardEtherB = etherB;
    battle.battleTime = game->waveStartTime;
    battle.quickSlotItem = slot.quickSlotItem;
    battle.quickSlotCount = slot.quickSlotCount;

    battle.units.clear();
    int summons = 0;
    for (const BattleUnitState& unit : units) {
        if (!unit.valid || !unit.alive || unit.entry.side == kSideEnemy) continue;
        if (battle.units.size() >= static_cast<std::size_t>(kMaxSavedBattleUnits)) break;
        TempUnitEntry entry = unit.entry;
        if (unit.summoned) {
            if (summons >= kMaxSavedSummons) continue;
            ++summons;
            entry.side = kSideSummoned;
        }
        battle.units.push_back(std::move(entry));
    }
}

} // namespace

void UserData::saveBattleProgress(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units)
{
    // An ended battle's record is its result's; nothing turns it back into
    // one to fight on.
    if (hasEndedBattle()) return;
    if (!tempData) tempData = std::make_unique<TempData>();
    takeProgress(*tempData, *this, etherA, etherB, units);
    tempData->save();
}

bool UserData::recordBattleEnd()
{
    if (hasEndedBattle() && battleEndWritten) return true;
    if (!battleRecord()) tempData = std::make_unique<TempData>();
    return writeBattleEnd();
}

bool UserData::recordBattleEnd(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units)
{
    if (hasEndedBattle()) return recordBattleEnd();
    if (!tempData) tempData = std::make_unique<TempData>();
    takeProgress(*tempData, *this, etherA, etherB, units);
    return writeBattleEnd();
}

bool UserData::writeBattleEnd()
{
    TempData& battle = *tempData;
    if (!hasEndedBattle()) {
        GameData* game = GameData::getInstance();
        battle.valid = true;
        battle.ended = true;
        takePlace(battle, *game, blessCount);
        battle.cleared = game->stageCleared;
        battle.endTime = game->battleTime;
    }
    // A record of an older game without a number takes one now, before its
    // result can be granted.
    if (battle.battleSerial <= lastGrantedBattle) battle.battleSerial = lastGrantedBattle + 1;
    battleEndWritten = battle.save();
    if (!battleEndWritten) {
        ember::log("battle end: not written; a restart offers the battle again from its last saved wave");
    }
    return battleEndWritten;
}

void UserData::restoreEndedBattle() const
{
    if (!hasEndedBattle()) return;
    const TempData& battle = *tempData;
    GameData* game = GameData::getInstance();
    game->setCurrentMapIndex(battle.region);
    game->currentStage = battle.stage;
    game->currentWave = battle.wave;
    game->stageCleared = battle.cleared;
    game->battleTime = battle.endTime;
    game->itemPackCount = battle.itemPackCount;
    game->setBlessResult(battle.blessResult, blessCount);
    game->resultCommitted = false;
    game->isArenaBattle = false;
    game->gameState = kGameStateWorldMap;
}

bool UserData::clearTempData()
{
    tempData = std::make_unique<TempData>();
    battleEndWritten = false;
    return tempData->save();
}

void UserData::dropGrantedBattle()
{
    if (!hasEndedBattle()) return;
    const std::int32_t serial = tempData->battleSerial;
    if (serial == 0 || serial > lastGrantedBattle) {
        // One without a number takes its number when its result shows.
        battleEndWritten = serial != 0;
        return;
    }
    // Left by a commit cut short after the slot's write: the slot holds it.
    ember::log("battle end: the result of battle %d is already in the save slot; its record is not shown again",
               serial);
    tempData = std::make_unique<TempData>();
    battleEndWritten = false;
}

TempUnitEntry UserData::getSavedBattleUnit(std::int32_t unitId) const
{
    if (tempData) {
        const auto found = std::find_if(tempData->units.begin(), tempData->units.end(),
                                        [unitId](const TempUnitEntry& entry) { return entry.unitId == unitId; });
        if (found != tempData->units.end()) return *found;
    }
    TempUnitEntry missing;
    missing.unitId = kMissingUnitId;
    return missing;
}
