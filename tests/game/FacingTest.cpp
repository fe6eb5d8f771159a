// The facing tables every board effect and unit and turret sheets share.
#include <gtest/gtest.h>

#include "game/model/Facing.h"

namespace {

TEST(Facing, OffsetsAndSheetRowsFollowWhereTheUnitLooks)
{
    struct Case
    {
        int facing;
        ember::Vec2 offset;
        int sheetRow;
        bool mirrored;
    };
    // Down-left, up-left, up-right, down-right; nothing before the first
    // turn or for a facing a unit never has.
    const Case cases[] = {{0, {-20.0f, -10.0f}, 0, false}, {1, {-20.0f, 10.0f}, 1, false},
                          {2, {20.0f, 10.0f}, 1, true},    {3, {20.0f, -10.0f}, 0, true},
                          {-1, {0.0f, 0.0f}, 0, false},    {4, {0.0f, 0.0f}, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(facingOffset(c.facing, 20.0f, 10.0f), c.offset) << c.facing;
        EXPECT_EQ(isUnitFacing(c.facing), c.facing >= 0 && c.facing < 4) << c.facing;
        EXPECT_EQ(unitSheetRow(c.facing), c.sheetRow) << c.facing;
        EXPECT_EQ(isUnitFacingMirrored(c.facing), c.mirrored) << c.facing;
    }
}

TEST(Facing, TurretFacingsFiveToSevenAreThreeToOneMirrored)
{
    const int directions[] = {-1, 0, 1, 2, 3, 4, 3, 2, 1, -1};
    const bool mirrored[] = {false, false, false, false, false, false, true, true, true, false};
    for (int facing = -1; facing <= 8; ++facing) {
        EXPECT_EQ(turretSheetDirection(facing), directions[facing + 1]) << facing;
        EXPECT_EQ(isTurretFacingMirrored(facing), mirrored[facing + 1]) << facing;
    }
}

} // namespace
