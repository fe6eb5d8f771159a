// How the simple player grows a unit: the class it fights in and where its
// levels go. The campaign player buys its levels by these rules, and the
// sweep's expected party is grown by them, so a party of a given level
// holds the classes a player of that level has actually reached.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/model/ClassTable.h"

class Unit;

using ClassLevelSpan = std::span<const std::int32_t, kPlayerClassCount>;
using ClassLevelArray = std::array<std::int32_t, kPlayerClassCount>;

// The class a unit for the formation place is hired in: the soldier, or
// the archer where the place's ladder ends in it.
std::int32_t hireClass(int place);

// The class a unit of the formation place fights in: the strongest class
// of its role's ladder it has opened (the ladder's end opens from the start).
std::int32_t wantedClass(ClassLevelSpan levels, int place);

// Where a unit's levels go: the class it fights in, and the open classes
// whose levels the next class up its ladder still asks for. Levels spent
// anywhere else would raise the level number without making the unit
// stronger or bringing it nearer a stronger class.
std::vector<std::int32_t> levelTargets(ClassLevelSpan levels, int place, std::int32_t fightClass);

struct LevelOffer
{
    std::int32_t classId = 0;
    double price = 0;
};

// Of the unit's level targets, the one whose next level, with the change
// into it from the class the unit is in, costs least (none at the top
// level). The unit serves as a probe: its class is put back afterwards,
// its statistics are not.
LevelOffer cheapestLevel(Unit& unit, int place, std::int32_t fightClass);

// A party's level: the mean overall level of its four strongest units.
std::int32_t partyLevelOf(std::vector<std::int32_t> unitLevels);

struct GrownUnit
{
    std::int32_t level = 1;
    ClassLevelArray classLevels {};
};

// The units hired for places 0 to count - 1 (as `hireClass` hires them),
// grown as the campaign's player grows its party, one level at a time to
// the unit whose `cheapestLevel` costs least, until the party's level
// reaches `partyLevel`.
std::vector<GrownUnit> growParty(int count, std::int32_t partyLevel);
