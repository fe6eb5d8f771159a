// Board geometry: the angle of a line, taken standing points, the search for
// a free one with a scripted shuffle, the push drawn back onto the board,
// and the tile lookups of moves.
#include <gtest/gtest.h>

#include <cmath>

#include "BehaviourTestSupport.h"
#include "game/battle/rules/GroundObjects.h"

namespace {

using battletest::BehaviourTest;

class BoardGeometryTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // Nobody on the field unless a test puts them there.
        for (Unit* unit : {soldier, scout, goblin}) unit->setPosition(ember::Vec2(-5000.0f, -5000.0f));
    }

    DamageObject* addGround(std::int32_t kind, const ember::Vec2& at, std::int32_t delay)
    {
        auto* object = new DamageObject();
        object->init(kind, 10, kSideEnemy, 1, 1, at, delay);
        board->groundObjects.pushBack(object);
        object->release();
        return object;
    }
};

TEST_F(BoardGeometryTest, AngleOfALineByQuadrant)
{
    struct Case
    {
        ember::Vec2 to;
        float degrees;
    };
    const Case cases[] = {
        {{10, 0}, 360},   {{-10, 0}, 180},  {{0, 10}, 270},   {{0, -10}, 450},
        {{10, 10}, 315},  {{10, -10}, 45},  {{-10, 10}, 225}, {{-10, -10}, 135},
        {{0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
        EXPECT_NEAR(BattleBoard::getAngle(ember::Vec2(100, 100), ember::Vec2(100, 100) + c.to), c.degrees, 0.001f);
    }
}

TEST_F(BoardGeometryTest, TakenByLivingUnitsFieldsAndSprungMinesOnly)
{
    const ember::Vec2 point = standingPoint(5, 5);
    EXPECT_FALSE(board->isPointTaken(point));
    // The box runs 15 to either side, 3 below and 4 above.
    goblin->setPosition(point + ember::Vec2(15, 4));
    EXPECT_TRUE(board->isPointTaken(point));
    goblin->setPosition(point + ember::Vec2(15, -3.5f));
    EXPECT_FALSE(board->isPointTaken(point));
    goblin->setPosition(point);
    goblin->alive = false;
    EXPECT_FALSE(board->isPointTaken(point));
    goblin->alive = true;
    goblin->setPosition(ember::Vec2(-5000, -5000));

    DamageObject* mine = addGround(kGroundMine, point, 0);
    EXPECT_FALSE(board->isPointTaken(point)) << "an armed mine lies hidden";
    mine->armed = false;
    EXPECT_TRUE(board->isPointTaken(point));
    board->groundObjects.clear();
    addGround(kGroundBurning, point, 30);
    EXPECT_FALSE(board->isPointTaken(point)) << "a field with a delay takes no room";
    addGround(kGroundBurning, point, 0);
    EXPECT_TRUE(board->isPointTaken(point));
}

TEST_F(BoardGeometryTest, AFreeWantedPointIsKeptAndDepthZeroSnapsToATileCentre)
{
    const ember::Vec2 wanted = standingPoint(5, 5) + ember::Vec2(7, 3);
    const MapTile* tile = board->findTile(5, 5);
    for (int depth : {0, 1, 3}) EXPECT_EQ(board->findFreePoint(wanted, wanted, tile, depth), wanted);
    goblin->setPosition(wanted);
    EXPECT_EQ(board->findFreePoint(wanted, wanted, tile, 0), standingPoint(5, 5));
    EXPECT_EQ(board->findFreePoint(wanted, wanted, nullptr, 3), standingPoint(5, 5));
    // Off the board: the nearest tile centre.
    const ember::Vec2 outside = standingPoint(0, 0) + ember::Vec2(0, -100);
    EXPECT_EQ(board->findFreePoint(outside, outside, tile, 2), standingPoint(0, 0));
}

TEST_F(BoardGeometryTest, DirectionsOfTheSearchByThePlaceOfTheTile)
{
    const ember::Vec2 steps[8] = {{0, -14}, {-15, -7}, {-30, 0}, {-15, 7}, {0, 14}, {15, 7}, {30, 0}, {15, -7}};
    struct Case
    {
        int column, row;
        std::vector<int> directions;
    };
    const Case cases[] = {
        {0, 0, {3, 4, 5}},        {0, 5, {3, 4, 5, 6, 7}},    {0, 11, {5, 6, 7}},
        {5, 0, {1, 2, 3, 4, 5}},  {5, 11, {0, 1, 5, 6, 7}},   {5, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {11, 0, {1, 2, 3}},       {11, 5, {0, 1, 2, 3, 7}},   {11, 11, {0, 1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.column << "," << c.row);
        const ember::Vec2 wanted = standingPoint(c.column, c.row);
        const MapTile* tile = board->findTile(c.column, c.row);
        goblin->setPosition(wanted);
        const int count = static_cast<int>(c.directions.size());

        // The shuffle draws once per place but the first: that many
        // directions are tried.
        draws.clear();
        board->findFreePoint(wanted, wanted, tile, 2);
        std::vector<std::string> expected;
        for (int i = count - 1; i > 0; --i) expected.push_back("0.." + std::to_string(i));
        EXPECT_EQ(draws, expected);

        // A shuffle that keeps the order tries the first direction; one that
        // swaps the ends tries the last.
        std::vector<double> keep;
        for (int i = count - 1; i > 0; --i) keep.push_back(i);
        for (double answer : keep) board->random.script({answer});
        EXPECT_EQ(board->findFreePoint(wanted, wanted, tile, 2), wanted + steps[c.directions.front()]);
        board->random.script({0});
        for (std::size_t i = 1; i < keep.size(); ++i) board->random.script({keep[i]});
        EXPECT_EQ(board->findFreePoint(wanted, wanted, tile, 2), wanted + steps[c.directions.back()]);
    }
}

TEST_F(BoardGeometryTest, EveryDirectionTakenSearchesOnFromOneOfThemAtRandom)
{
    const ember::Vec2 wanted = standingPoint(0, 0);
    const MapTile* tile = board->findTile(0, 0);
    goblin->setPosition(wanted);
    // The three directions of the corner, each taken.
    const ember::Vec2 taken[3] = {wanted + ember::Vec2(-15, 7), wanted + ember::Vec2(0, 14),
                                  wanted + ember::Vec2(15, 7)};
    for (const ember::Vec2& point : taken) addUnit(51, kSideEnemy, 0, 0)->setPosition(point);
    // Keep the order, then pick the second taken point (0, 14) to search on
    // from, at depth 1 - 1 = 0: its nearest tile centre.
    board->random.script({2, 1, 1});
    draws.clear();
    const ember::Vec2 found = board->findFreePoint(wanted, wanted, tile, 1);
    EXPECT_EQ(draws, (std::vector<std::string>{"0..2", "0..1", "0..2"}));
    EXPECT_EQ(found, board->getNearestTileCenter(taken[1]));
    // With a depth left the search goes on from there: (0, 14) + (15, 7)
    // is free.
    board->random.script({2, 1, 1, 2, 1});
    EXPECT_EQ(board->findFreePoint(wanted, wanted, tile, 2), taken[1] + ember::Vec2(-15, 7));
}

TEST_F(BoardGeometryTest, APushIsDrawnBackByFifthsAndEndsExactlyAtItsStart)
{
    const ember::Vec2 from = standingPoint(0, 5);
    // Every fifth of this push is off the board.
    const ember::Vec2 far = from + ember::Vec2(-3000, -1500);
    EXPECT_EQ(board->clampPushPoint(from, far, 1.0f), from);
    // 0.6 in float is a hair above three fifths: the walk back still ends on
    // `from` itself, not a hair beside it.
    for (float t : {0.6f, 0.6000001f, 0.4f, 1.2f, 0.2f, 0.19f}) {
        const ember::Vec2 reached = board->clampPushPoint(from, far, t);
        EXPECT_EQ(reached.x, from.x) << t;
        EXPECT_EQ(reached.y, from.y) << t;
    }
    // A fraction below 0 whose point is off the board, or one without a
    // value, stays at the start; below 0 on a tile, the point stands.
    EXPECT_EQ(board->clampPushPoint(from, far, -0.5f), from);
    EXPECT_EQ(board->clampPushPoint(from, far, std::nanf("")), from);
    const ember::Vec2 ahead = standingPoint(4, 5);
    const ember::Vec2 behind = board->clampPushPoint(standingPoint(2, 5), ahead, -0.5f);
    EXPECT_TRUE(behind.fuzzyEquals(standingPoint(1, 5), 0.001f));
    // Toward a point on the board, the fraction stands.
    const ember::Vec2 near = standingPoint(2, 5);
    EXPECT_EQ(board->clampPushPoint(from, near, 0.5f), from * 0.5f + near * 0.5f);
}

TEST_F(BoardGeometryTest, TileLookupsOfMovesLeaveOutTheOuterBandOfTheGrid)
{
    const MapTile* corner = board->findTile(0, 5);
    const ember::Vec2 centre = standingPoint(0, 5);
    // v = dy + dx / 2: -15 is outside a first-column tile, -5 inside.
    EXPECT_EQ(board->getTileAtPoint(centre + ember::Vec2(-30, 0)), nullptr);
    EXPECT_EQ(board->getTileAtPoint(centre + ember::Vec2(-10, 0)), corner);
    EXPECT_EQ(board->getTileAtPoint(standingPoint(5, 5) + ember::Vec2(-50, 0)), board->findTile(5, 5));
    // Columns from 12 are not usable.
    EXPECT_EQ(board->getTileAtPoint(standingPoint(12, 5)), nullptr);
    EXPECT_EQ(board->getNearestTileCenter(standingPoint(12, 5)), standingPoint(11, 4));
    EXPECT_EQ(board->getNearestTileCenter(standingPoint(3, 4) + ember::Vec2(5, 2)), standingPoint(3, 4));
}

} // namespace
