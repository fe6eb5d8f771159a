// The battle's consumables.
#include "game/battle/BattleBoard.h"

// Stand-in: a consumable is spent without taking effect.
void BattleBoard::useItem(std::int32_t) {}
