// Which further class a unit has earned by the levels of the classes it
// already has. The callers open the class, report the count and save.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/model/ClassTable.h"

class Unit;

// At least this level in that class.
struct ClassRequirement
{
    std::int32_t classId = 0;
    std::int32_t level = 0;
};

// Tests each class's rule in a fixed order, skipping classes already open
// (level 1 or more), and returns the first class whose rule holds, or 0.
// One class per call: a class that loses to an earlier one is granted on a
// later call, since levels only grow. Reads the 25 per-class levels only.
std::int32_t checkNewClassOpen(std::span<const std::int32_t, kPlayerClassCount> classLevels);
std::int32_t checkNewClassOpen(const Unit& unit);

// What a change into the class costs: its base price times the unit's
// level in it.
std::int64_t getClassChangePrice(std::int32_t classId, std::int32_t levelInClass);

// The levels a unit needs in other classes before the class opens (empty
// for the soldier, the archer and ids outside the player classes).
std::vector<ClassRequirement> getClassRequirements(std::int32_t classId);
