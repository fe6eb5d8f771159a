// Which way a unit on the board looks. A unit has four facings: 0 down and
// left, 1 up and left, 2 up and right, 3 down and right (its sheet draws
// the left ones; 2 and 3 are them mirrored); -1 before its first turn. A
// turret has eight, of which its sheet draws five: 5 to 7 are 3 to 1
// mirrored.
#pragma once

#include "ember/math/Vec2.h"

inline bool isUnitFacing(int facing)
{
    return facing >= 0 && facing < 4;
}

// The row of a unit's sheet that draws the facing: 1 for the two looking
// up (1 and 2), 0 for the others.
inline int unitSheetRow(int facing)
{
    return facing == 1 || facing == 2 ? 1 : 0;
}

// A unit looking right (2 or 3) is its sheet's left one mirrored.
inline bool isUnitFacingMirrored(int facing)
{
    return facing == 2 || facing == 3;
}

// (dx, dy) turned toward where a unit of the facing looks, each sign by
// the facing: left or right, down or up. Zero for any other facing.
inline ember::Vec2 facingOffset(int facing, float dx, float dy)
{
    static constexpr float kAcross[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    static constexpr float kUp[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    if (!isUnitFacing(facing)) return ember::Vec2::ZERO;
    return {kAcross[facing] * dx, kUp[facing] * dy};
}

// The turret sheet's direction (0 to 4) that draws a turret facing (0 to
// 7); -1 for any other.
inline int turretSheetDirection(int facing)
{
    static constexpr int kDirection[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    return facing >= 0 && facing < 8 ? kDirection[facing] : -1;
}

inline bool isTurretFacingMirrored(int facing)
{
    return facing >= 5 && facing < 8;
}
