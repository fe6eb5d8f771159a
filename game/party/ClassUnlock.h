// Which further class a unit has earned by the levels of the classes it
// already has. The callers open the class, report the count and save.
#pragma once

#include <cstdint>
#include <span>

#include "game/model/ClassTable.h"

class Unit;

// Tests each class's rule in a fixed order, skipping classes already open
// (level 1 or more), and returns the first class whose rule holds, or 0.
// One class per call: a class that loses to an earlier one is granted on a
// later call, since levels only grow. Reads the 25 per-class levels only.
std::int32_t checkNewClassOpen(std::span<const std::int32_t, kPlayerClassCount> classLevels);
std::int32_t checkNewClassOpen(const Unit& unit);
