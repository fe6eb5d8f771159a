// The constants of every class: display name, the key of its sprites,
// weapon type, basic attack, special skill, kind, class skills and the
// extra skill animations it loads. They live in code; the numeric
// statistics of each class come from the unit-parameter table.
//
// Class ids: 1 to 25 the player's classes, 51 to 96 monsters and bosses
// (87 to 96 the large bosses), 101 and 102 machines, 201 the turret; the
// ids between have no class data.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::int32_t kPlayerClassCount = 25;
inline constexpr std::int32_t kTurretClassId = 201;

// Which skill animations a class builds beside its actions: slot n from
// skill sheet n with eight frames for each bit n of `slots`; slots 2 and 3
// cut from one sheet as two four-frame halves (`splitSheet`, -1 for none);
// or the holy and shadow knights' set of four slots from sheet 0.
struct SkillAnimationSet
{
    std::uint8_t slots = 0;
    std::int8_t splitSheet = -1;
    bool knightSet = false;
};

struct ClassData
{
    std::int32_t classId;
    // Text id of the localised name (player classes), or 0 for the fixed
    // English name below.
    std::int32_t nameText;
    const char* fixedName;
    const char* key;
    std::int32_t weaponType;
    std::int32_t attackKind;
    std::int32_t magicBasicAttack;
    std::int32_t specialSkill;
    std::int32_t kind;
    // Class skills in list order, 0 after the last.
    std::array<std::int32_t, 4> skills;
    SkillAnimationSet animations;
};

// The class's constants; null for an id without class data.
const ClassData* findClassData(std::int32_t classId);

// The key of ids 1 to 25 and 51 to 96 (sprite names and face images);
// empty for every other id, the machines and the turret included.
std::string getClassKey(std::int32_t classId);

// The localised name of a player class; "Unit" for any other id.
std::string getClassName(std::int32_t classId);
