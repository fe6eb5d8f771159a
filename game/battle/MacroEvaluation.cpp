// How a unit chooses its next action from its macro slots.
#include "game/battle/BattleBoard.h"

// Stand-in: units do not decide yet; they stand where they are.
void BattleBoard::decideUnitAction(Unit*) {}
