// Where a paid skill turns into its choreography.
//
// Stand-in until the skills' choreography lands: no skill has a dispatch
// yet, so the macro evaluation refuses every skill at this gate, and a skill
// that reaches the step anyway (only a test sets one up) ends its action at
// once and the unit decides again.
#include "game/battle/BattleBoard.h"

bool BattleBoard::hasSkillDispatch(std::int32_t) const
{
    return false;
}

void BattleBoard::toSkillAction(Unit* unit, std::int32_t)
{
    toIdleAction(unit);
    endUnitAction(unit);
}
