// A 64-bit digest of everything the battle's rules decide: the board's
// state, wave, clock, pools and counters, its ground objects and dead
// units, and every unit in list order with its numbers, flags, links,
// timers and buffs. Two runs that play the same battle give the same value;
// nodes, opacities, effect lists and the head-up display stay out.
#pragma once

#include <cstdint>

class BattleBoard;

std::uint64_t hashBattleState(const BattleBoard& board);
