/*
 * Turns a skill id, a class id and a mounted flag into a SkillPlan without touching the board.
 * planSkill takes the class's animation from skillAnimationIndex, bends it for monsters and
 * riders, then tries the class choreographies and returns at the first match. A cast that matches
 * none of them goes to the skill table through findSkillRow, and one without a row ends as the
 * basic attack. The order matters, because some choreography tests read the animation after it has
 * been bent.
 */
#include "game/battle/skills/SkillPlan.h"

namespace {

// Class ids the casts single out.
constexpr std::int32_t kArcher = 2;
constexpr std::int32_t kScout = 3;
constexpr std::int32_t kThief = 4;
constexpr std::int32_t kWarrior = 6;
constexpr std::int32_t kSniper = 7;
constexpr std::int32_t kKnight = 9;
constexpr std::int32_t kAlchemist = 11;
constexpr std::int32_t kTempleKnight = 12;
constexpr std::int32_t kCannoneer = 13;
constexpr std::int32_t kNightmare = 15;
constexpr std::int32_t kAssassin = 16;
constexpr std::int32_t kMeister = 19;
constexpr std::int32_t kHolyKnight = 21;
constexpr std::int32_t kShadowKnight = 22;
constexpr std::int32_t kPriest = 23;
constexpr std::int32_t kFirstMonster = 50;
constexpr std::int32_t kBowSkeleton = 55;
constexpr std::int32_t kMedusa = 65;
constexpr std::int32_t kSnowMan = 68;
constexpr std::int32_t kBombMan = 69;
constexpr std::int32_t kKentauros = 76;

// skillAnimationIndex asks this before its own switch, so an id listed here charges for every
// class, and a case added for it in that switch would never be reached.
bool isChargeCast(std::int32_t skill)
{
    switch (skill) {
    case 2103: case 2104: case 2114: case 2115: case 2117: case 2121: case 2122: case 2123: case 2127: case 2131:
    case 2136: case 2137: case 2139: case 2144: case 2145: case 2146: case 2147: case 2148: case 2149: case 2150:
    case 2155: case 2156: case 2157: case 2158: case 2163: case 2165: case 2167: case 2168: case 2169: case 2170:
    case 2171:
        return true;
    default:
        return false;
    }
}

int byClass(std::int32_t classId, std::int32_t owner, int own, int other)
{
    return classId == owner ? own : other;
}

// Serves every path, table rows and the basic attack included. The closing stays at kClosingDelay
// and the row stays null unless the caller fills them in afterwards.
SkillPlan classShot(int animation, SkillPath path, float delay, const char* routine)
{
    SkillPlan plan;
    plan.animation = animation;
    plan.path = path;
    plan.delay = delay;
    plan.routine = routine;
    return plan;
}

} // namespace

int skillAnimationIndex(std::int32_t skill, std::int32_t classId)
{
    if (isChargeCast(skill)) return kCastCharge;
    switch (skill) {
    case 2111: case 2126:
        return kCastThrow;
    case 2110:
        return byClass(classId, kScout, 1, kCastAttack);
    case 2113:
        return byClass(classId, kThief, 1, kCastCharge);
    case 2116:
        // Class 6 gets index 1, class 9 gets index 2 and the rest get kCastAttack.
        return classId == kWarrior ? 1 : classId == kKnight ? 2 : kCastAttack;
    case 2118:
        return byClass(classId, kSniper, 1, kCastAttack);
    case 2124:
        return byClass(classId, kKnight, 1, kCastCharge);
    case 2125:
        return classId == kKnight || classId == kKentauros ? 3 : kCastAttack;
    case 2128: case 2129: case 2130:
        // The other way round from its neighbours: the named class gets the plain attack and the
        // others the throw.
        return byClass(classId, kAlchemist, kCastAttack, kCastThrow);
    case 2132:
        return byClass(classId, kTempleKnight, 1, kCastAttack);
    case 2140:
        return byClass(classId, kNightmare, 2, kCastAttack);
    case 2141:
        return byClass(classId, kNightmare, 1, kCastAttack);
    case 2143:
        return byClass(classId, kAssassin, 1, kCastThrow);
    case 2151: case 2152: case 2153: case 2154:
        return byClass(classId, kMeister, 1, kCastCharge);
    case 2159:
        return classId == kHolyKnight || classId == kShadowKnight ? 1 : kCastAttack;
    case 2160:
        return byClass(classId, kHolyKnight, 4, kCastAttack);
    case 2161:
        return byClass(classId, kShadowKnight, 4, kCastAttack);
    case 2164:
        return byClass(classId, kPriest, 1, kCastAttack);
    case 2172:
        return byClass(classId, kMedusa, 1, kCastAttack);
    case 2175:
        return byClass(classId, kSnowMan, 1, kCastAttack);
    default:
        return kCastAttack;
    }
}

SkillPlan planSkill(std::int32_t skill, std::int32_t classId, bool mounted)
{
    int animation = skillAnimationIndex(skill, classId);
    // Monsters have no charge or throw; a rider strikes as its machine.
    if (classId >= kFirstMonster && (animation == kCastCharge || animation == kCastThrow)) {
        // This branch wins over the mounted one: a mounted caster of class 50 or above whose skill
        // charges or throws gets index 0, not 7.
        animation = kCastAttack;
    } else if (mounted) {
        animation = kCastMountAttack;
    }

    // The classes' own choreographies come first, whatever the skill.
    if ((classId == kArcher || classId == kBowSkeleton) && animation == kCastAttack) {
        return classShot(animation, SkillPath::Arrow, 0.25f, "drawArrow");
    }
    if (classId == kScout && (animation == kCastAttack || animation == 1)) {
        return classShot(animation, SkillPath::Bolt, 0.15f, "drawBolt");
    }
    // From here on the skill and the class decide, not the animation, so a mounted caster keeps
    // its choreography and merely plays index 7.
    if ((classId == kCannoneer || classId == kBombMan) && skill == 2135) {
        return classShot(animation, SkillPath::CarpetBombing, 0.15f, "drawCarpetBombing");
    }
    if (skill == 2125 && (classId == kKnight || classId == kKentauros)) {
        return classShot(animation, SkillPath::Charge, 0.0f, "toComebackAction");
    }
    if (skill == 2159 && (classId == kHolyKnight || classId == kShadowKnight)) {
        return classShot(animation, SkillPath::Leap, 0.0f, "toFallingAttack");
    }
    if (skill == 2132 && classId == kTempleKnight) return classShot(animation, SkillPath::Spin, 0.2f, "spinStrike");

    if (const SkillRow* row = findSkillRow(skill, classId)) {
        SkillPlan plan = classShot(animation, SkillPath::Row, row->delay, row->routine);
        plan.closing = row->closing;
        plan.fixedClosing = row->fixedClosing;
        // The effect functions are not copied into the plan; they are reached through this
        // pointer.
        plan.row = row;
        return plan;
    }
    return classShot(animation, SkillPath::BasicAttack, 0.0f, "toAttackAction");
}
