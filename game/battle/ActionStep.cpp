// How a unit carries out the action it chose.
#include "game/battle/BattleBoard.h"

// Stand-in: nothing is carried out yet.
void BattleBoard::runUnitAction(Unit*) {}
