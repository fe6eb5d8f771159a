// The amount one hit deals: the attacker's multipliers and critical hit,
// the target's evasion, and its defence as a reduction.
#include <algorithm>
#include <cmath>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/SkillTable.h"
#include "game/model/StatMath.h"

namespace {

constexpr int kMessageMiss = 3;
constexpr int kMessageCritical = 7;
// Piercing attackers pierce with every kind from this code up.
constexpr std::int32_t kFirstPiercingKind = 2101;
constexpr std::int32_t kMachineRider = 19;
constexpr std::int32_t kGradeCap = 20;
constexpr float kMaxReduction = 0.95f;

struct SkillBonus
{
    std::int32_t kind;
    float bonus;
};

// Skills that hit harder than the attack they are made of.
constexpr SkillBonus kSkillBonuses[] = {
    {2102, 1.0f}, {2107, 0.5f}, {2116, 1.0f}, {2125, 0.5f}, {2132, 1.5f}, {2142, 2.0f}, {2143, 1.0f}, {2159, 2.5f},
};

float skillBonus(std::int32_t kind)
{
    for (const SkillBonus& entry : kSkillBonuses) {
        if (entry.kind == kind) return entry.bonus;
    }
    return 0.0f;
}

// A whole amount of at least 1, capped at the largest int.
std::int32_t wholeAmount(float amount)
{
    if (!(amount >= 1.0f)) return 1;
    if (amount >= 2147483647.0f) return 2147483647;
    return static_cast<std::int32_t>(std::trunc(amount));
}

} // namespace

bool BattleBoard::isMagicHit(const Unit* attacker, std::int32_t kind)
{
    if (kind == kBasicAttack) return attacker->magicBasicAttack == 1;
    return kind >= kFirstSkillId && getSkillInfo(kind).damageType == 1;
}

std::int32_t BattleBoard::computeDamage(Unit* attacker, Unit* target, std::int32_t power, std::int32_t kind)
{
    if (!isFighter(attacker) || !isFighter(target)) return 0;

    float multiplier = attacker->battle.hidden ? 1.2f : 1.0f;
    if (hasBuff(attacker, kBuffAttackUp)) multiplier += 1.0f;
    if (attacker->classId == kMachineRider && attacker->battle.mounted && attacker->battle.mount) multiplier += 0.5f;
    multiplier += skillBonus(kind);
    multiplier += 0.4f * static_cast<float>(getAttackUpLevel(attacker));
    if (random.uniformInt(0, 2999) < attacker->critical) {
        showBattleMessage(kMessageCritical, attacker->getPosition());
        multiplier += 1.5f;
    }

    const bool magic = isMagicHit(attacker, kind);
    const std::int32_t gradeGap = std::min(target->ratio, kGradeCap) - std::min(attacker->ratio, kGradeCap);
    const float gradeBonus = gradeGap > 0 ? static_cast<float>(9 * gradeGap + 30) : 0.0f;
    float factor = hasBuff(target, kBuffDefenceUp) ? 2.5f : 1.0f;
    if (target->battle.mounted) factor += 2.0f;
    const float defence =
        static_cast<float>(magic ? target->magicDefence : target->defence) * factor + gradeBonus;

    // Evasions: a high guard, a quick target, a confused attacker. Each
    // still lands one point.
    bool evaded = false;
    if (defence > 300.0f) {
        const int chance = std::min(static_cast<int>(std::trunc(defence)) - 300, 600);
        evaded = random.uniformInt(0, 2999) < chance;
    }
    if (!evaded && target->currentSpeed >= 14) {
        evaded = random.uniformInt(0, 999) < std::min(target->currentSpeed - 15, 300);
    }
    if (!evaded && hasBuff(attacker, kBuffConfusion)) evaded = random.uniformInt(0, 3) == 0;
    if (evaded) {
        showBattleMessage(kMessageMiss, target->getPosition());
        return 1;
    }

    const float raw = static_cast<float>(power) * multiplier;
    // Half the logarithm of the defence to base 50000; a defence below 1
    // takes nothing off (the logarithm would add damage, or have no value).
    float reduction = defence >= 1.0f ? static_cast<float>(defenceCurve(static_cast<double>(defence)) * 0.5) : 0.0f;
    const bool large = isBossClass(target->classId);
    if (large) reduction += 0.2f;
    const bool piercing =
        kind == kGravitySkill || (kind >= kFirstPiercingKind && attacker->specialSkill == kSpecialPiercing);
    if (!large && piercing) return wholeAmount(raw);
    if (target->specialSkill == kSpecialTaunt || hasBuff(target, kBuffTaunt)) reduction += 0.1f;
    reduction += 0.01f * static_cast<float>(magic ? target->equipMagicDefence : target->equipDefence);
    reduction = std::min(reduction, kMaxReduction);
    return wholeAmount(raw - raw * reduction);
}
