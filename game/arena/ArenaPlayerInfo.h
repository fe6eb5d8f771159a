// Another player's arena data as the ranking server gave it: standing,
// identity, formation and the full records of the formation's units. The
// arena battle builds the opponent's party from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/model/SaveRecords.h"

// One placed unit of another player's formation.
struct ArenaFormationSlot
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t classId = 0;
};

class ArenaPlayerInfo
{
public:
    // A copy of the first record with the unit id, in list order; a record
    // with unit id -9999 when there is none.
    UnitRecord getUnitRecord(std::int32_t unitId) const;

    std::int32_t ranking = 0;
    std::int32_t win = 0;
    std::int32_t defeat = 0;
    std::int32_t point = 0;
    std::string nickname;
    std::string comment;
    std::string nation;
    std::vector<ArenaFormationSlot> formation;
    // The formation's units. Each record's two in-memory values hold the
    // unit's formation column and row.
    std::vector<UnitRecord> units;
};
