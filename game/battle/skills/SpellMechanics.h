// What every spell and skill effect of the board shares: who may cast and
// be struck, how durations follow the battle speed, the particles of the
// budget (Particles.h), effect sprites and their removal, scorch marks,
// depths, the board effect at a unit, the line of points a line effect
// walks, and the cure.
//
// Effects run from action callbacks, often long after they were laid out;
// the lists they walk are therefore taken as held units, so a hit that
// ends a unit's part in the battle never pulls a unit from under the walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ember/math/Vec2.h"
#include "game/battle/behaviour/ShotPoints.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Particles.h"
#include "game/battle/board/Retained.h"

namespace ember {
class FiniteTimeAction;
class Sprite;
} // namespace ember

class BattleBoard;
class BattleRandom;

// A duration in seconds at normal speed, as the current battle speed plays
// it (smaller divisor, faster battle).
float timesSpeed(const BattleBoard& board, float seconds);

// A caster the effects act for: a valid fighter (board objects never cast
// and are never struck).
inline bool isEligibleCaster(const Unit* unit)
{
    return isFighter(unit);
}

// A standing fighter of the other side (or of the same side) while the
// caster stands too.
bool isLiveEnemy(const Unit* caster, const Unit* unit);
bool isLiveAlly(const Unit* caster, const Unit* unit);

// The board's units, the caster's skill target list, and the enemy sweep
// (the caster's live enemies in board order), each held as it stands now.
std::vector<Retained<Unit>> holdBoardUnits(const BattleBoard& board);
std::vector<Retained<Unit>> holdSkillTargets(const Unit* caster);
std::vector<Retained<Unit>> sweepEnemies(const BattleBoard& board, const Unit* caster);

// In front of everything standing above the unit.
inline int frontDepthOf(const Unit* unit)
{
    return frontDepth(unit->getPosition());
}

// The last step of every effect sprite's sequence.
ember::FiniteTimeAction* spriteRemoval(BattleBoard& board);

// An effect sprite on the board and in its effect-sprite list, additive when
// asked; the caller runs its sequence, ending in spriteRemoval.
ember::Sprite* addEffectSprite(BattleBoard& board, const std::string& image, const ember::Vec2& at,
                               int zOrder, bool additive);
// The scorched ground under a flame: additive, below every unit.
ember::Sprite* addScorchMark(BattleBoard& board, const ember::Vec2& at, float scale, std::uint8_t opacity);
// The usual scorch: fades in, lies 3 s, fades out, goes.
void fadeScorch(BattleBoard& board, ember::Sprite* scorch);
// A scorch's size: 0.8 to 1.2 in steps of 0.1, one draw.
float drawScorchScale(BattleRandom& random);

// A board effect once at a unit, one above it.
void showEffectAt(BattleBoard& board, std::int32_t effectId, const Unit* unit, float xFactor = 1.0f,
                  float yFactor = 1.0f);
// One of the three small-bomb sounds, one draw.
void playSmallBomb(BattleBoard& board);

// The points a line effect walks: 90 apart in the board's distance from
// `from` through `to` and beyond, at most 29, ending before the first that
// lies on no usable tile.
inline constexpr int kMostLinePoints = 29;
std::vector<ember::Vec2> linePoints(const BattleBoard& board, const ember::Vec2& from, const ember::Vec2& to);

// Takes every running poison, confusion, stun, cannot-act, paralysis and
// icing off the unit, leaving its other buffs.
void cureUnit(BattleBoard& board, Unit* unit);
