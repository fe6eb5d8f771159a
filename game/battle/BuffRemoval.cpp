// Ending a buff and undoing what it did.
#include "game/battle/BattleBoard.h"

// Stand-in: no buff is attached, so none ends.
void BattleBoard::removeBuff(Unit*, std::int32_t) {}
