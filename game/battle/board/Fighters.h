// Which units the battle's rules act on: a fighter is a unit on the board
// that takes part in fights (not a board object); a standing one is alive.
#pragma once

#include "game/battle/board/BattleConstants.h"
#include "game/model/Unit.h"

inline bool isFighter(const Unit* unit)
{
    return unit && unit->isValid() && unit->classId <= kLastFighterClass;
}

inline bool isStandingFighter(const Unit* unit)
{
    return isFighter(unit) && unit->alive;
}

// An entry of a skill target list as the unit it is (the list holds only
// units).
inline Unit* asUnit(ember::Node* entry)
{
    return static_cast<Unit*>(entry);
}
