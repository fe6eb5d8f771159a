// Damage without an attacker, heals, and regeneration.
#include "game/battle/BattleBoard.h"

// Stand-ins: nothing hurts or heals yet.
void BattleBoard::dealTickDamage(Unit*, std::int32_t, std::int32_t) {}
void BattleBoard::healUnit(Unit*, Unit*, std::int32_t, bool) {}
void BattleBoard::scheduleRegeneration(Unit*) {}
