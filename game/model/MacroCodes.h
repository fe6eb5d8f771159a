// Macro codes as the unit model handles them. A macro slot pairs a
// condition code (1101 to 1704) with an action code (2001 to 2004 the plain
// actions, 2102 to 2190 the skills). The recommended lists also use the
// group codes 1901 to 1904, each standing for a family of owned codes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

inline constexpr std::int32_t kConditionNearestEnemy = 1102;
inline constexpr std::int32_t kActionBasicAttack = 2001;
// Actions below this are plain actions; from here up a code an action half
// holds is a skill's. The skill table's own ids start one higher, at
// kFirstSkillId (SkillTable.h): 2101 names no skill.
inline constexpr std::int32_t kFirstSkillAction = 2101;
inline constexpr std::int32_t kFirstPlainAction = 2001;
inline constexpr std::int32_t kLastPlainAction = 2004;

using MacroPair = std::pair<std::int32_t, std::int32_t>;

// A code an action half may hold: 0 (empty), a plain action or a skill
// (2102 to 2190). Anything else is not an action, whatever list it sits in.
bool isActionCode(std::int32_t code);

// A group code's representative: 1901 gives 1401, 1902 1410, 1903 1419 and
// 1904 1436 (the last of its range); any other code itself.
std::int32_t getGroupCode(std::int32_t code);

// A code against the player's owned codes: for a group code the first owned
// code of its range (ascending), else its default (1102, 1105, 1104, 1104);
// any other code itself when owned, else 1102 for 1201 to 1215 and 0 for
// the rest.
std::int32_t resolveMacroCode(std::int32_t code, const std::vector<std::int32_t>& ownedCodes);

// The recommended (condition, action) pairs of a class, in slot order.
const std::vector<MacroPair>& recommendedMacros(std::int32_t classId);
