// The constants of every skill (action codes 2102 to 2190): who may use it
// and when, what it costs and how it hits. They live in code; only the name
// and the description come from the text table, in the current language at
// the time of the call.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int32_t kFirstSkillId = 2102;
inline constexpr std::int32_t kLastSkillId = 2190;
// Skills up to this one belong to the player's classes and have a
// description.
inline constexpr std::int32_t kLastPlayerSkillId = 2171;

// attackKind of a skill that hits like the caster's basic attack.
inline constexpr std::int32_t kCasterAttackKind = 16;
// cooldownSlot of a skill that waits for no shared cooldown.
inline constexpr std::int32_t kNoCooldownSlot = 99;
// range values that stand for the caster's basic attack reach, and that
// reach plus 2 pixels.
inline constexpr float kBasicAttackReach = -1.0f;
inline constexpr float kBasicAttackReachPlus2 = -2.0f;

struct SkillInfo
{
    std::int32_t skillId = 0;
    std::int32_t requiredLevel = 0;
    std::int32_t etherCost = 0;
    std::int32_t classId = 0;
    std::int32_t skillType = 0;
    // 1 magical (the target's magic defence applies); 0 and 2 otherwise.
    std::int32_t damageType = 0;
    std::int32_t attackKind = kCasterAttackKind;
    std::int32_t cooldownSlot = kNoCooldownSlot;
    // Reach in board pixels, or one of the two basic-reach values.
    float range = kBasicAttackReach;
    std::string name;
    std::string description;
    std::string extraText;
    // Only units of the skill's own class may use it or keep it in a macro.
    bool classBound = false;
    bool invalid = false;
    // Acts on another unit: a caster targeting itself picks a new target.
    bool needsTarget = false;
};

// Whether a unit of the class may put the skill in a macro: unbound skills,
// its own class's, and the leap strike (2159) that both knight classes
// (21 and 22) keep.
bool mayUseSkill(const SkillInfo& skill, std::int32_t classId);

// The skill's record, texts included; for an id outside 2102 to 2190 the
// default record with `invalid` set.
SkillInfo getSkillInfo(std::int32_t skillId);
