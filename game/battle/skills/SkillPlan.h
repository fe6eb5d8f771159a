// How a cast of a skill goes, decided from the skill and the caster's class
// alone: which animation it plays, which choreography carries it (a class's
// own shot, a moving strike, a row of the skill table, or the basic attack
// with the skill's code), when its effect comes and how long the caster
// holds after the animation. The dispatch (SkillDispatch.cpp) carries a plan
// out on the board.
#pragma once

#include <cstdint>

class BattleBoard;
class Unit;

// An effect of a skill, called with the caster, the unit the caster aimed
// at when the cast was laid out (held until then) and the skill id.
using SkillEffect = void (*)(BattleBoard& board, Unit* caster, Unit* heldTarget, std::int32_t skill);

// A board routine as an effect: one given the caster and the skill id, and
// one given the caster alone.
template <void (BattleBoard::*Routine)(Unit*, std::int32_t)>
void castWithSkill(BattleBoard& board, Unit* caster, Unit*, std::int32_t skill)
{
    (board.*Routine)(caster, skill);
}

template <void (BattleBoard::*Routine)(Unit*)>
void castByCaster(BattleBoard& board, Unit* caster, Unit*, std::int32_t)
{
    (board.*Routine)(caster);
}

// Animation indexes: "att", skill animations 1 to 4, "cha", "thr" and the
// mount's "att".
inline constexpr int kCastAttack = 0;
inline constexpr int kCastCharge = 5;
inline constexpr int kCastThrow = 6;
inline constexpr int kCastMountAttack = 7;

inline constexpr float kClosingDelay = 0.15f;

// One row of the skill table.
struct SkillRow
{
    std::int32_t skill = 0;
    // Seconds (times the battle speed) from the cast to the effect.
    float delay = 0.0f;
    // The effect routine's name, and the routine (every row has it here
    // or in `atOnce`).
    const char* routine = "";
    SkillEffect effect = nullptr;
    // How long the caster holds after its animation (times the battle
    // speed, or in seconds of real time when fixed).
    float closing = kClosingDelay;
    bool fixedClosing = false;
    // The magic circle under the caster, and the rising sparks, at once.
    bool castEffect = false;
    bool risingEffect = false;
    // A row for this class only (0: every class).
    std::int32_t onlyClass = 0;
    // What the cast sets off at once, before its animation has played.
    SkillEffect atOnce = nullptr;
};

// The skill's row for a class; null for a skill that has none (its cast is
// a class's own choreography or the basic attack).
const SkillRow* findSkillRow(std::int32_t skill, std::int32_t classId);

enum class SkillPath
{
    // A class's own shot: the archers' arrow, the scout's bolt, the
    // cannoneers' carpet bombing.
    Arrow,
    Bolt,
    CarpetBombing,
    // The knight's charge, the holy and shadow knights' leap, the
    // templeKnight's spin.
    Charge,
    Leap,
    Spin,
    Row,
    // The skill as a basic attack with its code.
    BasicAttack,
};

struct SkillPlan
{
    int animation = kCastAttack;
    SkillPath path = SkillPath::BasicAttack;
    // Seconds (times the battle speed) before the effect.
    float delay = 0.0f;
    const char* routine = "";
    float closing = kClosingDelay;
    bool fixedClosing = false;
    // Set for Row.
    const SkillRow* row = nullptr;
};

// The animation index of a skill for a class, before the monsters' and
// mounts' rules.
int skillAnimationIndex(std::int32_t skill, std::int32_t classId);
// The whole plan; `mounted` for a caster riding its machine.
SkillPlan planSkill(std::int32_t skill, std::int32_t classId, bool mounted);
