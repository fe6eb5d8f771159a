/*
 * Keeps the constants of all skills in one compile-time table, turns a row into a SkillInfo on
 * request and decides which classes may take the skill. A lookup checks the id, uses its distance
 * from the first id as the row index, copies the numbers and flags, then has GameData turn the
 * text ids into strings. The result is a separate record that a caller can hand to the class
 * check, which reads nothing but that record and the class id.
 */
#include "game/model/SkillTable.h"

#include <iterator>

#include "game/model/GameData.h"

namespace {

// The rows below fill this struct by position, so the field order is part of the table: swapping
// two integer fields would still compile and would silently swap their values in each row. Texts
// are held as ids, which keeps a row to plain numbers and flags that can be compile-time
// constants.
struct SkillRow
{
    std::int32_t skillId;
    std::int32_t requiredLevel;
    std::int32_t etherCost;
    // For a row without classBound this does not restrict use: 2138 carries class 73 among the
    // player skills, yet mayUseSkill accepts it for whatever class asks.
    std::int32_t classId;
    std::int32_t skillType;
    std::int32_t damageType;
    // Chosen separately from the damage type: 2120 and 2121 both have damage type 1 but attack
    // kinds 5 and 9. kCasterAttackKind leaves the choice to the caster's basic attack.
    std::int32_t attackKind;
    // Skills with the same slot number share a cooldown, across classes too: slot 2 belongs to
    // both 2158 (class 20) and 2171 (class 25), slot 3 to 2163 and 2167.
    std::int32_t cooldownSlot;
    // The negative values are markers, not distances, and have to be resolved against the caster
    // before any comparison: 270 is a reach in pixels, while -2 means the basic reach plus 2.
    float range;
    // Not unique: 2184 and 2185 both use 20152, and 2180 reuses 20019, the name of player skill
    // 2111. A changed text can therefore rename more than one skill.
    std::int32_t nameText;
    std::int32_t descriptionText; // 0: none
    bool classBound;
    // Independent of the range: 2123 reaches 3000 pixels and needs a target, 2138 has the basic
    // reach and needs none.
    bool needsTarget;
};

// One row per skill id, 2102 to 2190 in order. Player skills name
// themselves with texts 20001 + 2 (id - 2102) and describe themselves with
// the next text; the monster skills have a name only, some shared.
constexpr SkillRow kSkills[] = {
    {2102, 5, 10, 1, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20001, 20002, false, true},
    {2103, 8, 20, 1, 0, 0, kCasterAttackKind, kNoCooldownSlot, 270.0f, 20003, 20004, false, true},
    {2104, 20, 50, 1, 1, 2, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20005, 20006, false, false},
    {2105, 20, 30, 2, 6, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20007, 20008, false, true},
    {2106, 40, 80, 2, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20009, 20010, true, true},
    {2107, 5, 20, 3, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20011, 20012, true, true},
    {2108, 40, 25, 3, 6, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20013, 20014, false, true},
    {2109, 45, 30, 3, 6, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20015, 20016, false, true},
    {2110, 55, 120, 3, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20017, 20018, true, true},
    {2111, 5, 20, 4, 6, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20019, 20020, false, true},
    {2112, 30, 30, 4, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20021, 20022, false, true},
    {2113, 35, 115, 4, 8, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReachPlus2, 20023, 20024, false, true},
    {2114, 5, 15, 5, 1, 2, kCasterAttackKind, kNoCooldownSlot, 270.0f, 20025, 20026, false, false},
    {2115, 20, 0, 5, 12, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20027, 20028, false, false},
    {2116, 24, 45, 6, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20029, 20030, false, true},
    {2117, 43, 50, 6, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20031, 20032, false, false},
    {2118, 12, 40, 7, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20033, 20034, true, false},
    {2119, 35, 125, 7, 7, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20035, 20036, true, true},
    {2120, 12, 10, 8, 2, 1, 5, kNoCooldownSlot, kBasicAttackReach, 20037, 20038, false, true},
    {2121, 18, 30, 8, 2, 1, 9, kNoCooldownSlot, kBasicAttackReach, 20039, 20040, false, true},
    {2122, 32, 52, 8, 2, 1, 9, kNoCooldownSlot, kBasicAttackReach, 20041, 20042, false, true},
    {2123, 72, 125, 8, 2, 1, 9, kNoCooldownSlot, 3000.0f, 20043, 20044, false, true},
    {2124, 55, 45, 9, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20045, 20046, false, false},
    {2125, 78, 85, 9, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20047, 20048, true, true},
    {2126, 35, 40, 10, 0, 0, kCasterAttackKind, kNoCooldownSlot, 270.0f, 20049, 20050, false, true},
    {2127, 50, 100, 10, 11, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20051, 20052, false, false},
    {2128, 5, 30, 11, 5, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20053, 20054, false, true},
    {2129, 15, 40, 11, 5, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20055, 20056, false, true},
    {2130, 75, 80, 11, 5, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20057, 20058, false, true},
    {2131, 25, 30, 12, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20059, 20060, false, false},
    {2132, 54, 100, 12, 0, 0, 12, kNoCooldownSlot, kBasicAttackReach, 20061, 20062, true, true},
    {2133, 15, 80, 13, 6, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20063, 20064, true, true},
    {2134, 24, 117, 13, 0, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20065, 20066, true, true},
    {2135, 85, 150, 13, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20067, 20068, true, true},
    {2136, 12, 30, 14, 3, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20069, 20070, false, true},
    {2137, 25, 80, 14, 3, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20071, 20072, false, true},
    {2138, 10, 50, 73, 3, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20073, 20074, false, false},
    {2139, 85, 150, 14, 0, 1, 9, kNoCooldownSlot, 3000.0f, 20075, 20076, false, true},
    {2140, 54, 65, 15, 0, 1, 9, kNoCooldownSlot, kBasicAttackReach, 20077, 20078, false, true},
    {2141, 124, 150, 15, 4, 1, 9, kNoCooldownSlot, 3000.0f, 20079, 20080, false, true},
    {2142, 10, 45, 16, 0, 0, 13, kNoCooldownSlot, 360.0f, 20081, 20082, false, true},
    {2143, 45, 90, 16, 0, 0, kCasterAttackKind, kNoCooldownSlot, 450.0f, 20083, 20084, false, true},
    {2144, 15, 40, 17, 1, 2, 6, kNoCooldownSlot, 360.0f, 20085, 20086, false, false},
    {2145, 20, 40, 17, 1, 1, 9, kNoCooldownSlot, 360.0f, 20087, 20088, false, false},
    {2146, 55, 90, 17, 5, 0, kCasterAttackKind, kNoCooldownSlot, 360.0f, 20089, 20090, false, false},
    {2147, 155, 150, 17, 10, 0, kCasterAttackKind, kNoCooldownSlot, 450.0f, 20091, 20092, false, true},
    {2148, 15, 40, 18, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20093, 20094, false, true},
    {2149, 32, 60, 18, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20095, 20096, false, false},
    {2150, 75, 200, 18, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20097, 20098, false, false},
    {2151, 8, 35, 19, 0, 0, 14, kNoCooldownSlot, 3000.0f, 20099, 20100, false, false},
    {2152, 15, 45, 19, 3, 0, 14, kNoCooldownSlot, 3000.0f, 20101, 20102, false, false},
    {2153, 35, 75, 19, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20103, 20104, false, false},
    {2154, 85, 225, 19, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20105, 20106, true, false},
    {2155, 8, 55, 20, 3, 2, 6, kNoCooldownSlot, 3000.0f, 20107, 20108, false, false},
    {2156, 35, 150, 20, 3, 1, 9, 0, 3000.0f, 20109, 20110, false, false},
    {2157, 45, 250, 20, 3, 1, 9, 0, 3000.0f, 20111, 20112, false, false},
    {2158, 115, 350, 20, 3, 1, 9, 2, 3000.0f, 20113, 20114, false, false},
    {2159, 15, 45, 21, 0, 0, kCasterAttackKind, kNoCooldownSlot, 540.0f, 20115, 20116, true, true},
    {2160, 85, 120, 21, 2, 1, 9, kNoCooldownSlot, 3000.0f, 20117, 20118, false, true},
    {2161, 5, 10, 22, 0, 0, kCasterAttackKind, kNoCooldownSlot, 540.0f, 20119, 20120, false, true},
    {2162, 65, 100, 22, 2, 1, 9, kNoCooldownSlot, 3000.0f, 20121, 20122, false, true},
    {2163, 32, 200, 23, 1, 2, 6, 3, 3000.0f, 20123, 20124, false, false},
    {2164, 45, 85, 23, 8, 0, kCasterAttackKind, kNoCooldownSlot, 360.0f, 20125, 20126, false, true},
    {2165, 95, 300, 23, 10, 2, 6, 4, 3000.0f, 20127, 20128, false, false},
    {2166, 25, 100, 24, 7, 0, kCasterAttackKind, kNoCooldownSlot, kBasicAttackReach, 20129, 20130, false, true},
    {2167, 65, 350, 24, 5, 0, kCasterAttackKind, 3, 3000.0f, 20131, 20132, false, false},
    {2168, 125, 250, 24, 0, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20133, 20134, false, true},
    {2169, 32, 225, 25, 4, 1, 9, 1, 3000.0f, 20135, 20136, false, false},
    {2170, 45, 380, 25, 4, 1, 9, 1, 3000.0f, 20137, 20138, false, false},
    {2171, 115, 500, 25, 4, 1, 9, 2, 3000.0f, 20139, 20140, false, false},
    {2172, 35, 45, 65, 6, 0, kCasterAttackKind, kNoCooldownSlot, 360.0f, 20141, 0, false, true},
    {2173, 35, 45, 67, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20142, 0, false, false},
    {2174, 35, 45, 66, 5, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20143, 0, false, false},
    {2175, 35, 45, 68, 2, 1, 9, kNoCooldownSlot, 360.0f, 20144, 0, false, true},
    {2176, 35, 45, 72, 2, 1, 9, kNoCooldownSlot, 360.0f, 20145, 0, false, true},
    {2177, 35, 55, 78, 2, 1, 9, kNoCooldownSlot, 540.0f, 20146, 0, false, true},
    {2178, 35, 115, 82, 4, 1, 9, kNoCooldownSlot, 3000.0f, 20147, 0, false, false},
    {2179, 35, 200, 84, 4, 1, 9, kNoCooldownSlot, 3000.0f, 20148, 0, false, false},
    {2180, 35, 200, 77, 6, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20019, 0, false, false},
    {2181, 10, 20, 89, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20149, 0, false, false},
    {2182, 10, 20, 90, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20150, 0, false, false},
    {2183, 10, 40, 91, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20151, 0, false, false},
    {2184, 10, 80, 92, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20152, 0, false, false},
    {2185, 10, 120, 93, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20152, 0, false, false},
    {2186, 10, 200, 94, 3, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20069, 0, false, false},
    {2187, 10, 30, 95, 11, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20051, 0, false, false},
    {2188, 10, 300, 96, 4, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20153, 0, false, false},
    {2189, 10, 400, 96, 4, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20154, 0, false, false},
    {2190, 10, 200, 96, 4, 0, kCasterAttackKind, kNoCooldownSlot, 3000.0f, 20155, 0, false, false},
};

// The lookup goes by position, so it needs one row for each id: 2190 - 2102 + 1 = 89. A new skill
// takes both a row and a higher kLastSkillId, or the build stops here. Only the number of rows is
// checked, not their order: a misplaced row would answer with another skillId than the one asked
// for.
static_assert(std::size(kSkills) == kLastSkillId - kFirstSkillId + 1);

} // namespace

// Refuses invalid records first, then accepts the general cases, then the single exception. For
// 2118, bound to class 7, class 7 passes, while class 8 falls through to the exception and is
// refused.
bool mayUseSkill(const SkillInfo& skill, std::int32_t classId)
{
    constexpr std::int32_t kHolyKnight = 21;
    constexpr std::int32_t kShadowKnight = 22;
    constexpr std::int32_t kLeapStrike = 2159;
    // Has to come first: the record of an unknown id has classBound false, so the next test would
    // accept it for each class.
    if (skill.invalid) return false;
    if (!skill.classBound || skill.classId == classId) return true;
    // The row of 2159 names class 21, which the test above already accepts, so this line is what
    // lets class 22 in: a row has room for one class id only.
    return skill.skillId == kLeapStrike && (classId == kHolyKnight || classId == kShadowKnight);
}

SkillInfo getSkillInfo(std::int32_t skillId)
{
    SkillInfo info;
    // Both ends are checked before the subtraction below, since an id outside them would index
    // past the table. The early return also leaves GameData untouched, and the other fields keep
    // their defaults, skillId 0 among them.
    if (skillId < kFirstSkillId || skillId > kLastSkillId) {
        info.invalid = true;
        return info;
    }
    // Id 2159 gives index 57, the 58th row.
    const SkillRow& row = kSkills[skillId - kFirstSkillId];
    info.skillId = row.skillId;
    info.requiredLevel = row.requiredLevel;
    info.etherCost = row.etherCost;
    info.classId = row.classId;
    info.skillType = row.skillType;
    info.damageType = row.damageType;
    info.attackKind = row.attackKind;
    info.cooldownSlot = row.cooldownSlot;
    info.range = row.range;
    info.classBound = row.classBound;
    info.needsTarget = row.needsTarget;
    // The strings belong to the returned record, so one that is kept across a language change goes
    // on showing the old language until the skill is looked up again.
    const GameData* data = GameData::getInstance();
    info.name = data->getLocalString(row.nameText);
    // Id 0 means no description, so the monster skills keep the empty default and text 0 is not
    // asked for.
    if (row.descriptionText != 0) info.description = data->getLocalString(row.descriptionText);
    return info;
}
