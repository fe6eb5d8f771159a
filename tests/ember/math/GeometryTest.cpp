/*
 * Checks the size and rectangle types: construction, arithmetic, edge getters, tolerant equality
 * and hit tests. Rectangles are closed regions, so points on an edge are inside and two rectangles
 * that merely touch do intersect.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "ember/math/Geometry.h"

using ember::Rect;
using ember::Size;
using ember::Vec2;

TEST(Size, ConstructionAndOperators)
{
    EXPECT_EQ(Size(), Size::ZERO);
    EXPECT_EQ(Size(Vec2(3.0f, 4.0f)), Size(3.0f, 4.0f));
    Size s;
    s.setSize(10.0f, -2.0f);  // negative sizes are kept
    EXPECT_EQ(s, Size(10.0f, -2.0f));
    EXPECT_EQ(Size(1, 2) + Size(3, 4), Size(4, 6));
    EXPECT_EQ(Size(1, 2) - Size(3, 4), Size(-2, -2));
    EXPECT_EQ(Size(1, 2) * 3.0f, Size(3, 6));
    EXPECT_EQ(Size(3, 6) / 3.0f, Size(1, 2));
}

TEST(Size, EqualsIsStrictlyWithinFloatEpsilon)
{
    EXPECT_TRUE(Size(1.0f, 1.0f).equals(Size(1.0f, 1.0f)));
    // A difference of exactly FLT_EPSILON already counts as unequal, and a mismatch in the height
    // alone is enough.
    EXPECT_FALSE(Size(0.0f, 0.0f).equals(Size(0.0f, FLT_EPSILON)));
}

TEST(Rect, ConstructionAndEdges)
{
    EXPECT_EQ(Rect(), Rect::ZERO);
    const Rect r(Vec2(1.0f, 2.0f), Size(3.0f, 4.0f));
    EXPECT_EQ(r, Rect(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(r.getMinX(), 1.0f);
    EXPECT_FLOAT_EQ(r.getMaxX(), 4.0f);
    EXPECT_FLOAT_EQ(r.getMinY(), 2.0f);
    EXPECT_FLOAT_EQ(r.getMaxY(), 6.0f);
    Rect s;
    s.setRect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(s.equals(r));
    EXPECT_FALSE(s.equals(Rect(1.0f, 2.0f, 3.0f, 4.5f)));
}

TEST(Rect, ContainsPointIncludesAllEdges)
{
    // The rectangle covers x from 10 to 40 and y from 20 to 60. The table tries all four corners,
    // the middle, and a point 0.01 beyond each side.
    const Rect r(10.0f, 20.0f, 30.0f, 40.0f);
    struct Case { Vec2 point; bool inside; };
    const Case cases[] = {
        {{10, 20}, true}, {{40, 20}, true}, {{10, 60}, true}, {{40, 60}, true},
        {{25, 40}, true}, {{9.99f, 40}, false}, {{40.01f, 40}, false},
        {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(Rect, IntersectsRectCountsTouchingEdges)
{
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case { Rect other; bool hit; };
    const Case cases[] = {
        {{5, 5, 10, 10}, true},
        {{10, 0, 5, 5}, true},    // shares the right edge
        {{0, 10, 5, 5}, true},    // shares the top edge
        {{-5, -5, 5, 5}, true},   // shares a corner
        {{2, 2, 1, 1}, true},     // inside
        {{10.5f, 0, 5, 5}, false},
        {{0, -6, 5, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit) << c.other.origin.x << "," << c.other.origin.y;
        // The answer must not depend on which rectangle is asked.
        EXPECT_EQ(c.other.intersectsRect(r), c.hit);
    }
}
