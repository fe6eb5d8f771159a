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

} // namespace

void UserData::saveBattleProgress(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units)
{
    if (!tempData) tempData = std::make_unique<TempData>();
    TempData& battle = *tempData;
    GameData* game = GameData::getInstance();
    battle.valid = true;
    takePlace(battle, *game, blessCount);
    battle.boardEtherA = etherA;
    battle.boardEtherB = etherB;
    battle.battleTime = game->waveStartTime;
    battle.quickSlotItem = quickSlotItem;
    battle.quickSlotCount = quickSlotCount;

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
    battle.save();
}

bool UserData::recordBattleEnd()
{
    if (!battleRecord()) tempData = std::make_unique<TempData>();
    TempData& battle = *tempData;
    GameData* game = GameData::getInstance();
    battle.valid = true;
    battle.ended = true;
    takePlace(battle, *game, blessCount);
    battle.cleared = game->stageCleared;
    battle.endTime = game->battleTime;
    if (battle.save()) return true;
    ember::log("battle end: not written; a restart offers the battle again from its last saved wave");
    return false;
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
    return tempData->save();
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
