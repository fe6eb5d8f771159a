/*
 * Checks the easing curves as plain functions, then the ease actions that bend an inner action's
 * progress with them. An ease takes its duration from the action it wraps, maps its own linear
 * progress through the curve and hands the result to the inner action's update. Cloning, reversing
 * and stopping work through the inner action too, so a null or irreversible one shows in the
 * ease's result.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/ActionTweenFunctions.h"

namespace ember::test {
namespace {

using ActionEaseTest = ActionTest;

// With rate r, easeIn is t^r and easeOut t^(1/r): 0.5^2 = 0.25 and 0.5^(1/2) = 0.7071. easeInOut
// joins two halves at 0.5: at 0.25 it gives 0.5 * 0.5^2 = 0.125, at 0.75 the mirrored 1 - 0.125.
// Rate 1 leaves t as it is.
TEST(TweenFunctions, CurvesAtChosenPoints)
{
    struct Case { float (*curve)(float, float); float rate; float t; float expected; };
    const Case cases[] = {
        {tweenfunc::easeIn, 2.0f, 0.5f, 0.25f},
        {tweenfunc::easeIn, 3.0f, 0.5f, 0.125f},
        {tweenfunc::easeOut, 2.0f, 0.5f, 0.70710677f},
        {tweenfunc::easeInOut, 2.0f, 0.25f, 0.125f},
        {tweenfunc::easeInOut, 2.0f, 0.5f, 0.5f},
        {tweenfunc::easeInOut, 2.0f, 0.75f, 0.875f},
        {tweenfunc::easeIn, 1.0f, 0.3f, 0.3f},
        {tweenfunc::easeOut, 1.0f, 0.3f, 0.3f},
        {tweenfunc::easeInOut, 1.0f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve(c.t, c.rate), c.expected, 1e-6f) << c.rate << " at " << c.t;

    // Both ends must stay fixed whatever the rate, or an eased action would start with a jump or
    // stop short of its goal.
    for (auto curve : {tweenfunc::easeIn, tweenfunc::easeOut, tweenfunc::easeInOut}) {
        EXPECT_FLOAT_EQ(curve(0.0f, 2.5f), 0.0f);
        EXPECT_FLOAT_EQ(curve(1.0f, 2.5f), 1.0f);
    }

    // 1 - (1 - t)^5, so half time gives 1 - 0.03125.
    EXPECT_FLOAT_EQ(tweenfunc::quintEaseOut(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(tweenfunc::quintEaseOut(0.5f), 0.96875f);
    EXPECT_FLOAT_EQ(tweenfunc::quintEaseOut(1.0f), 1.0f);
}

// At half time the move is at 100 * 0.5^(1/2) = 70.71 instead of 50, yet it still ends on 100 at
// the same moment as an uneased one.
TEST_F(ActionEaseTest, EaseOutMoveIsAheadAtHalfTime)
{
    Node* node = Node::create();
    auto* ease = EaseOut::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f);
    ASSERT_FLOAT_EQ(ease->getDuration(), 1.0f);
    run(ease, node, {0.0f, 0.5f});
    EXPECT_NEAR(node->getPosition().x, 70.710678f, 1e-3f);
    ease->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_TRUE(ease->isDone());
}

TEST_F(ActionEaseTest, EasesPassTheCurvedProgress)
{
    // The written return type gives the three lambdas one signature, which they need to convert to
    // the same function pointer.
    struct Case { ActionInterval* (*make)(ActionInterval*); float expected; };
    const Case cases[] = {
        {[](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.0f); }, 0.0625f},
        {[](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.0f); }, 0.5f},
        {[](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.0f); }, 0.125f},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        std::vector<float> log;
        ActionInterval* ease = c.make(RecordingAction::create(2.0f, &log));
        run(ease, node, {0.0f, 0.5f}); // t = 0.25
        expectUpdates(log, {0.0f, c.expected});
    }
}

// Reversing inverts both parts: the inner move becomes -10 and the rate r becomes 1/r, so 2 gives
// 0.5 and 4 gives 0.25. A clone keeps the rate as it is.
TEST_F(ActionEaseTest, ReverseKeepsTheKindAndInvertsTheRate)
{
    auto* ease = EaseIn::create(MoveBy::create(1.0f, Vec2(10, 0)), 2.0f);
    EaseIn* reversed = ease->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getRate(), 0.5f);
    Node* node = Node::create();
    run(reversed, node, {0.0f, 1.0f});
    EXPECT_FLOAT_EQ(node->getPosition().x, -10.0f);

    EXPECT_FLOAT_EQ(EaseOut::create(DelayTime::create(1.0f), 4.0f)->reverse()->getRate(), 0.25f);
    EXPECT_FLOAT_EQ(EaseInOut::create(DelayTime::create(1.0f), 4.0f)->clone()->getRate(), 4.0f);
    // An inner action without a reverse gives null.
    EXPECT_EQ(EaseIn::create(MoveTo::create(1.0f, Vec2(1, 1)), 2.0f)->reverse(), nullptr);
}

// The failure shows at create, before anything could start or step a missing inner action.
TEST_F(ActionEaseTest, NullInnerActionGivesNull)
{
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseOut::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseInOut::create(nullptr, 2.0f), nullptr);
}

// The first step passes progress 0 whatever its delta, and the curve keeps 0 at 0. Both calls must
// therefore run on an update at zero, without waiting for progress to build up.
TEST_F(ActionEaseTest, EaseAroundCallsRunsThemInTheFirstStep)
{
    Node* node = Node::create();
    int calls = 0;
    auto* callSequence = Sequence::create(CallFunc::create([&] { ++calls; }), CallFunc::create([&] { ++calls; }), nullptr);
    auto* ease = EaseIn::create(callSequence, 3.0f);
    run(ease, node, {0.016f});
    EXPECT_EQ(calls, 2);
}

// Stopping reaches the inner action once and clears its target, but the ease goes on holding it,
// so getInnerAction still answers afterwards.
TEST_F(ActionEaseTest, StopStopsTheInnerAction)
{
    Node* node = Node::create();
    auto* inner = RecordingAction::create(1.0f);
    auto* ease = EaseOut::create(inner, 2.0f);
    run(ease, node, {0.0f});
    EXPECT_EQ(inner->getTarget(), node);
    ease->stop();
    EXPECT_EQ(inner->stops, 1);
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(ease->getInnerAction(), inner);
}

} // namespace
} // namespace ember::test
