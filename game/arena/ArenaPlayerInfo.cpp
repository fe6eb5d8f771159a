/*
 * Finds a unit's record by linear search, answering a miss with a marked, otherwise default
 * record.
 */
#include "game/arena/ArenaPlayerInfo.h"

#include "game/save/BattleFiles.h"

UnitRecord ArenaPlayerInfo::getUnitRecord(std::int32_t unitId) const
{
    for (const UnitRecord& record : units) {
        if (record.unitId == unitId) return record;
    }
    UnitRecord missing;
    missing.unitId = kMissingUnitId;
    return missing;
}
