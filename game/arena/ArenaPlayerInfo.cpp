#include "game/arena/ArenaPlayerInfo.h"

UnitRecord ArenaPlayerInfo::getUnitRecord(std::int32_t unitId) const
{
    for (const UnitRecord& record : units) {
        if (record.unitId == unitId) return record;
    }
    UnitRecord missing;
    missing.unitId = -9999;
    return missing;
}
