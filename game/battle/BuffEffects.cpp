// What buffs do each tick.
#include "game/battle/BattleBoard.h"

// Stand-in: buffs do not tick yet.
void BattleBoard::tickBuffs(Unit*) {}
