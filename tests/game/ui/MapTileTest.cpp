// Board tiles and the arena opponent's record lookup.
#include <gtest/gtest.h>

#include "ember/base/Ref.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/MapTile.h"

namespace {

// Checks two plain objects without a scene: the values a tile takes from its constructor, and the
// search of an opponent's unit list by id.
TEST(MapTile, CentreStandsAboveThePositionByHeight)
{
    struct Case
    {
        float height;
        ember::Vec2 centre;
    };
    // Each unit of height lifts the centre by 23: 2.5 gives -630 + 57.5 = -572.5, and 0 leaves it
    // on the position.
    const Case cases[] = {{0.0f, {60, -630}}, {1.0f, {60, -607}}, {2.5f, {60, -572.5f}}};
    for (const Case& c : cases) {
        auto* tile = new MapTile(ember::Vec2(60, -630), 3, 2, c.height);
        EXPECT_EQ(tile->column, 3);
        EXPECT_EQ(tile->row, 2);
        EXPECT_TRUE(tile->usable);
        EXPECT_EQ(tile->position, ember::Vec2(60, -630));
        EXPECT_EQ(tile->centre, c.centre) << "height " << c.height;
        // The tile leaves its node where it is.
        EXPECT_EQ(tile->getPosition(), ember::Vec2::ZERO);
        tile->release();
    }
}

TEST(ArenaPlayerInfo, UnitRecordByIdFirstInListOrder)
{
    ArenaPlayerInfo opponent;
    // With no units the lookup still returns a record, marked by the id -9999.
    EXPECT_EQ(opponent.getUnitRecord(10001).unitId, -9999);

    UnitRecord first;
    first.unitId = 10001;
    first.level = 4;
    // The copy keeps id 10001, so the level tells which duplicate was found.
    UnitRecord second = first;
    second.level = 9;
    UnitRecord other;
    other.unitId = 10002;
    opponent.units = {first, second, other};
    EXPECT_EQ(opponent.getUnitRecord(10001).level, 4);
    EXPECT_EQ(opponent.getUnitRecord(10002).unitId, 10002);
    EXPECT_EQ(opponent.getUnitRecord(10003).unitId, -9999);
}

} // namespace
