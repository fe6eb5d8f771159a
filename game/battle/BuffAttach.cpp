// Putting a buff on a unit.
#include "game/battle/BattleBoard.h"

// Stand-in: buffs are not attached yet.
void BattleBoard::attachBuff(Unit*, std::int32_t, std::int32_t) {}
