// The battle in progress as the save slot keeps it.
#include <algorithm>

#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/save/UserData.h"

void UserData::saveBattleProgress(std::int32_t etherA, std::int32_t etherB, const std::vector<BattleUnitState>& units)
{
    if (!tempData) tempData = std::make_unique<TempData>();
    TempData& battle = *tempData;
    GameData* game = GameData::getInstance();
    battle.valid = true;
    battle.region = game->currentMapIndex;
    battle.stage = game->currentStage;
    battle.wave = game->currentWave;
    battle.boardEtherA = etherA;
    battle.boardEtherB = etherB;
    battle.itemPackCount = game->itemPackCount;
    battle.battleTime = game->waveStartTime;
    battle.blessResult = game->isBlessResult(blessCount);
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
