/*
 * Translates a numeric macro condition code into a ConditionRule, which says what kind of unit to
 * look for, on which side and with what value, stat or flag. It picks no unit itself. Single codes
 * are matched in a switch; the remaining codes form runs, where the offset from the first code
 * indexes a table or gives the number directly. The runs and single codes do not overlap, and no
 * state is kept between calls.
 */
#include "game/battle/behaviour/MacroConditions.h"

namespace {

// Percent thresholds of the wounded conditions, in code order.
constexpr std::int32_t kWoundedPercents[9] = {90, 80, 70, 60, 50, 40, 30, 20, 10};
// Ether amounts of the pool conditions, in code order.
constexpr std::int32_t kEtherAtLeast[10] = {2000, 1500, 1000, 800, 500, 400, 300, 200, 100, 1};
constexpr std::int32_t kEtherAtMost[5] = {2000, 1500, 1000, 800, 500};
// Skill types of the caster conditions, in code order.
constexpr std::int32_t kSkillTypes[11] = {3, 1, 2, 10, 5, 6, 7, 4, 9, 8, 11};
// The stat pairs of the stat conditions (lowest, then highest), then range.
constexpr UnitStat kStats[7] = {UnitStat::Hp,      UnitStat::MaxHp,        UnitStat::Attack, UnitStat::Defence,
                                UnitStat::Magic,   UnitStat::MagicDefence, UnitStat::Speed};
// Kept out of the table above because its two codes, 1324 and 1325, lie outside the skill type
// runs.
constexpr std::int32_t kSummonSkillType = 12;

// Fills only these three fields; stat and flag keep the defaults of ConditionRule unless statRule
// or debuffRule sets them.
ConditionRule rule(Selector selector, bool ownSide = false, std::int32_t value = 0)
{
    ConditionRule made;
    made.selector = selector;
    made.ownSide = ownSide;
    made.value = value;
    return made;
}

// 1201-1215 (other side) and 1216-1230 (own side): index 0 to 14.
ConditionRule statRule(int index, bool ownSide)
{
    // Must come before the table lookup: 14 / 2 is 7, one past the last of the seven stats.
    if (index == 14) return rule(Selector::LongestRange, ownSide);
    // Even indexes ask for the lowest and odd ones for the highest. Code 1206 has index 5, so it
    // means the highest value of kStats[2], Attack.
    ConditionRule made = rule(index % 2 == 0 ? Selector::LowestStat : Selector::HighestStat, ownSide);
    made.stat = kStats[index / 2];
    return made;
}

// The side follows from the selector, while the flag tells whether the unit should have a debuff
// (1601, 1602) or be free of one (1607, 1608).
ConditionRule debuffRule(Selector selector, bool debuffed)
{
    ConditionRule made = rule(selector, selector == Selector::DebuffedAlly);
    made.flag = debuffed;
    return made;
}

} // namespace

ConditionRule conditionRule(std::int32_t code)
{
    switch (code) {
    case 1101: return rule(Selector::Random);
    case 1102: return rule(Selector::Nearest);
    case 1103: return rule(Selector::Farthest);
    case 1104: return rule(Selector::Self);
    case 1105: return rule(Selector::Random, true);
    case 1106: return rule(Selector::Nearest, true);
    case 1107: return rule(Selector::Farthest, true);
    case 1108: return rule(Selector::SelfWhileSlotUnused);
    case 1323: return rule(Selector::Boss);
    case 1324: return rule(Selector::SkillType, true, kSummonSkillType);
    // Own side comes first in this pair, the reverse of the runs from 1301 and 1312.
    case 1325: return rule(Selector::SkillType, false, kSummonSkillType);
    case 1501: return rule(Selector::FallenAlly, true);
    case 1502: return rule(Selector::FallenEnemy);
    case 1503: return rule(Selector::FallenByShare, true, 50);
    case 1504: return rule(Selector::FallenByShare, true, 10);
    case 1505: return rule(Selector::FallenByShare, false, 50);
    case 1506: return rule(Selector::FallenByShare, false, 10);
    case 1507: return rule(Selector::LivingByShare, false, 50);
    case 1601: return debuffRule(Selector::DebuffedAlly, true);
    case 1602: return debuffRule(Selector::DebuffedEnemy, true);
    case 1603: return rule(Selector::Unbuffed, true);
    case 1604: return rule(Selector::Unbuffed);
    case 1605: return rule(Selector::SummonedAlly, true);
    case 1606: return rule(Selector::SelfWithoutSummon, true);
    case 1607: return debuffRule(Selector::DebuffedAlly, false);
    case 1608: return debuffRule(Selector::DebuffedEnemy, false);
    case 1701: return rule(Selector::HiddenEnemy);
    case 1702: return rule(Selector::LastAttacker);
    case 1703: return rule(Selector::UndeadEnemy);
    case 1704: return rule(Selector::CastingEnemy);
    default: break;
    }
    // The code carries the interval itself: 1109 gives 2 and 1112 gives 5.
    if (code >= 1109 && code <= 1112) return rule(Selector::SelfEveryNthAction, false, code - 1109 + 2);
    if (code >= 1201 && code <= 1215) return statRule(code - 1201, false);
    if (code >= 1216 && code <= 1230) return statRule(code - 1216, true);
    if (code >= 1301 && code <= 1311) return rule(Selector::SkillType, false, kSkillTypes[code - 1301]);
    if (code >= 1312 && code <= 1322) return rule(Selector::SkillType, true, kSkillTypes[code - 1312]);
    // Each run must stay as long as its table: 1401 reads 90 and 1409 reads 10, the ninth and last
    // entry.
    if (code >= 1401 && code <= 1409) return rule(Selector::WoundedEnemy, false, kWoundedPercents[code - 1401]);
    if (code >= 1410 && code <= 1418) return rule(Selector::WoundedAlly, true, kWoundedPercents[code - 1410]);
    if (code >= 1419 && code <= 1427) return rule(Selector::SelfWounded, true, kWoundedPercents[code - 1419]);
    if (code >= 1428 && code <= 1437) return rule(Selector::SelfEtherAtLeast, true, kEtherAtLeast[code - 1428]);
    if (code >= 1438 && code <= 1442) return rule(Selector::SelfEtherAtMost, true, kEtherAtMost[code - 1438]);
    // An unknown code yields a default ConditionRule and no error.
    return {};
}
