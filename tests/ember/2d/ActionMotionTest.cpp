/*
 * Checks the interval motions that change a node's position, rotation or scale, by comparing the
 * node with values worked out by hand. Time reaches an action in three ways: through an
 * ActionManager, through step() with deltas in seconds, or through update() with a progress from 0
 * to 1. The last two need startWithTarget() first, because a motion works from the state the node
 * has at that moment. Several tests run a second action on the same node, so its expected values
 * depend on where the first one ended.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "ember/2d/ActionManager.h"
#include "ember/2d/ActionMotion.h"

namespace ember::test {
namespace {

using ActionMotionTest = ActionTest;

void expectPosition(const Node* node, float x, float y)
{
    EXPECT_NEAR(node->getPosition().x, x, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, y, 1e-3f);
}

TEST_F(ActionMotionTest, TwoMovesInTheSameSecondAddUp)
{
    Node* node = Node::create();
    node->setPosition(Vec2(5, 5));
    ActionManager manager;
    // Both moves last one second on one node. Halfway they have added 50 to x and 25 to y, so (5,
    // 5) becomes (55, 30); neither may overwrite the other's share.
    manager.addAction(MoveBy::create(1.0f, Vec2(100, 0)), node, false);
    manager.addAction(MoveBy::create(1.0f, Vec2(0, 50)), node, false);
    for (float dt : {0.0f, 0.5f}) manager.update(dt);
    expectPosition(node, 55, 30);
    manager.update(0.5f);
    expectPosition(node, 105, 55);
    // Finished actions must leave the manager by themselves; nothing here removes them.
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionMotionTest, MoveToKeepsAnExternalShift)
{
    Node* node = Node::create();
    auto* move = MoveTo::create(1.0f, Vec2(200, 0));
    run(move, node, {0.0f, 0.5f});
    expectPosition(node, 100, 0);
    node->setPosition(Vec2(100, 30)); // game code shifts the node
    // The second half adds the remaining 100 to x and leaves the shifted y alone. A move that set
    // absolute positions would end at (200, 0) and lose the shift.
    move->step(0.5f);
    expectPosition(node, 200, 30);
}

TEST_F(ActionMotionTest, MoveByThreeDimensionalAndReverse)
{
    Node* node = Node::create();
    auto* move = MoveBy::create(2.0f, Vec3(10, 20, 30));
    run(move, node, {0.0f, 2.0f});
    EXPECT_EQ(node->getPosition3D(), Vec3(10, 20, 30));
    // The reverse starts where the first run left the node, at (10, 20, 30), and so ends at the
    // origin.
    run(move->reverse(), node, {0.0f, 2.0f});
    EXPECT_EQ(node->getPosition3D(), Vec3(0, 0, 0));
}

TEST_F(ActionMotionTest, JumpByFollowsItsArcs)
{
    struct Case { float t; float x; float y; };
    // Two jumps of height 50 split the progress at 0.5. At 0.125 the first jump is a quarter done:
    // its height is 50 * 4 * 0.25 * 0.75 = 37.5, which gives y = 57.5, while x has gone 12.5 of
    // its 100.
    const Case cases[] = {
        {0.0f, 10, 20}, {0.125f, 22.5f, 57.5f}, {0.25f, 35, 70}, {0.5f, 60, 20}, {0.75f, 85, 70}, {1.0f, 110, 20},
    };
    Node* node = Node::create();
    node->setPosition(Vec2(10, 20));
    auto* jump = JumpBy::create(1.0f, Vec2(100, 0), 50.0f, 2);
    jump->startWithTarget(node);
    for (const Case& c : cases) {
        jump->update(c.t);
        SCOPED_TRACE(c.t);
        expectPosition(node, c.x, c.y);
    }

    auto* back = jump->reverse();
    ASSERT_NE(back, nullptr);
    // The last case left the node at (110, 20), which the reverse takes as its start. A quarter of
    // the way back, x is 110 - 25 = 85 and the first arc is at its peak.
    back->startWithTarget(node);
    back->update(0.25f);
    expectPosition(node, 85, 70);
}

TEST_F(ActionMotionTest, JumpsRejectNegativeCountsAndZeroIsAStraightMove)
{
    EXPECT_EQ(JumpBy::create(1.0f, Vec2(1, 1), 10.0f, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1.0f, Vec2(1, 1), 10.0f, -1), nullptr);

    Node* node = Node::create();
    node->setPosition(Vec2(10, 10));
    // With zero jumps the height of 100 adds nothing: halfway from (10, 10) to (50, 30) is plainly
    // (30, 20).
    auto* jump = JumpTo::create(1.0f, Vec2(50, 30), 100.0f, 0);
    jump->startWithTarget(node);
    jump->update(0.5f);
    expectPosition(node, 30, 20);
    EXPECT_EQ(jump->reverse(), nullptr);
}

TEST_F(ActionMotionTest, BezierToPassesTheCurve)
{
    Node* node = Node::create();
    node->setPosition(Vec2(10, 10));
    BezierConfig config;
    config.endPosition = Vec2(110, 10);
    config.controlPoint1 = Vec2(10, 110);
    config.controlPoint2 = Vec2(110, 110);
    auto* bezier = BezierTo::create(1.0f, config);
    bezier->startWithTarget(node);
    // At 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8, so y = (10 + 330 + 330 + 10) / 8 = 85.
    // The end point is absolute, not an offset from the start.
    bezier->update(0.5f);
    expectPosition(node, 60, 85);
    bezier->update(1.0f);
    expectPosition(node, 110, 10);
    EXPECT_EQ(bezier->reverse(), nullptr);
    ASSERT_NE(bezier->clone(), nullptr);
}

TEST_F(ActionMotionTest, RotateToTurnsTheShortWay)
{
    struct Case { float start; float destination; float half; float end; };
    // The turn never exceeds half a circle, and the end angle is not wrapped: 350 to 10 turns by
    // +20 and ends at 370. A start beyond a full circle is reduced first, so 750 counts as 30 and
    // is at 15 halfway.
    const Case cases[] = {
        {350, 10, 360, 370},
        {10, 350, 0, -10},
        {-90, 180, -135, -180},
        {750, 0, 15, 0},
        {0, 90, 45, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Node* node = Node::create();
        node->setRotation(c.start);
        auto* rotate = RotateTo::create(1.0f, c.destination);
        rotate->startWithTarget(node);
        rotate->update(0.5f);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3f);
        rotate->update(1.0f);
        EXPECT_NEAR(node->getRotation(), c.end, 1e-3f);
    }
}

TEST_F(ActionMotionTest, RotateToTurnsDifferingSkewsSeparately)
{
    Node* node = Node::create();
    node->setRotationSkewX(10);
    node->setRotationSkewY(20);
    // Each skew covers its own distance to 40: X goes from 10 to 25 halfway, Y from 20 to 30.
    auto* rotate = RotateTo::create(1.0f, 40);
    rotate->startWithTarget(node);
    rotate->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 25);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30);
}

TEST_F(ActionMotionTest, ScaleToCoversAllThreeAxes)
{
    Node* node = Node::create();
    node->setScaleZ(4.0f);
    auto* scale = ScaleTo::create(1.0f, 2.0f, 3.0f);
    scale->startWithTarget(node);
    scale->update(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.5f); // Z heads for 1

    // The form with one factor scales Z as well, whereas the one with two factors sends it to 1.
    auto* uniform = ScaleTo::create(1.0f, 2.0f);
    uniform->startWithTarget(node);
    uniform->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
}

TEST_F(ActionMotionTest, AbsoluteMotionsHaveNoReverse)
{
    EXPECT_EQ(MoveTo::create(1.0f, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1.0f, 90.0f)->reverse(), nullptr);
}

TEST_F(ActionMotionTest, MotionsWithoutATargetDoNothing)
{
    // Neither action was started, so update() has no node to work on. The test passes if both
    // calls return.
    auto* move = MoveBy::create(1.0f, Vec2(1, 1));
    move->update(0.5f);
    auto* rotate = RotateTo::create(1.0f, 90.0f);
    rotate->update(0.5f);
    SUCCEED();
}

} // namespace
} // namespace ember::test
