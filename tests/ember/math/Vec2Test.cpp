/*
 * Checks the 2D vector: operators, named anchor points, length, normalising and two kinds of
 * tolerant equality. The two differ at the boundary: equals rejects a difference of exactly
 * FLT_EPSILON, while fuzzyEquals accepts one equal to the tolerance it is given.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "ember/math/Vec2.h"

using ember::Vec2;

TEST(Vec2, ArithmeticIsComponentWise)
{
    const Vec2 a(1.0f, 2.0f);
    const Vec2 b(3.0f, -4.0f);
    EXPECT_EQ(a + b, Vec2(4.0f, -2.0f));
    EXPECT_EQ(a - b, Vec2(-2.0f, 6.0f));
    EXPECT_EQ(-a, Vec2(-1.0f, -2.0f));
    EXPECT_EQ(a * 2.0f, Vec2(2.0f, 4.0f));
    EXPECT_EQ(2.0f * a, Vec2(2.0f, 4.0f));
    EXPECT_EQ(b / 2.0f, Vec2(1.5f, -2.0f));
    Vec2 c = a;
    c += b;
    c *= 0.5f;
    // The sum (4, -2) is halved to (2, -1).
    EXPECT_EQ(c, Vec2(2.0f, -1.0f));
}

TEST(Vec2, NamedConstants)
{
    struct Case { Vec2 value; float x, y; };
    // Anchors are fractions of a box with y pointing up, so the top is 1 and the bottom 0.
    const Case cases[] = {
        {Vec2::ZERO, 0, 0},           {Vec2::ONE, 1, 1},
        {Vec2::ANCHOR_MIDDLE, 0.5f, 0.5f}, {Vec2::ANCHOR_TOP_LEFT, 0, 1},
        {Vec2::ANCHOR_MIDDLE_RIGHT, 1, 0.5f}, {Vec2::ANCHOR_MIDDLE_LEFT, 0, 0.5f},
        {Vec2::ANCHOR_MIDDLE_TOP, 0.5f, 1}, {Vec2::ANCHOR_MIDDLE_BOTTOM, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Vec2(c.x, c.y));
    EXPECT_EQ(Vec2(), Vec2::ZERO);
}

TEST(Vec2, LengthAndDistance)
{
    EXPECT_FLOAT_EQ(Vec2(3.0f, 4.0f).length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1.0f, 1.0f).distance(Vec2(4.0f, 5.0f)), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(4.0f, 5.0f).distance(Vec2(1.0f, 1.0f)), 5.0f);
}

TEST(Vec2, Normalize)
{
    struct Case { Vec2 in, out; };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},       // zero stays zero, no division
        {{1e-38f, 0.0f}, {1e-38f, 0.0f}},   // below the tolerance: unchanged
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{3.0f, 4.0f}, {0.6f, 0.8f}},
        {{0.0f, -2.0f}, {0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        // normalize works in place, so the case's input is copied first and stays available for
        // the failure message.
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
    }
}

TEST(Vec2, EqualsIsStrictlyWithinFloatEpsilon)
{
    // Half of FLT_EPSILON in either direction passes; the full value fails on x alone and on y
    // alone.
    EXPECT_TRUE(Vec2(0.0f, 0.0f).equals(Vec2(FLT_EPSILON / 2, -FLT_EPSILON / 2)));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).equals(Vec2(FLT_EPSILON, 0.0f)));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).equals(Vec2(0.0f, FLT_EPSILON)));
}

TEST(Vec2, FuzzyEqualsIsInclusive)
{
    EXPECT_TRUE(Vec2(2.0f, 3.0f).fuzzyEquals(Vec2(2.0f, 3.0f), 0.0f));
    // Each component is judged by itself: (0.5, -0.5) is about 0.71 away, yet it passes with 0.5.
    // In the next line y alone is too far off.
    EXPECT_TRUE(Vec2(0.0f, 0.0f).fuzzyEquals(Vec2(0.5f, -0.5f), 0.5f));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).fuzzyEquals(Vec2(0.5f, 0.75f), 0.5f));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).fuzzyEquals(Vec2(0.0f, 0.1f), 0.0f));
}
