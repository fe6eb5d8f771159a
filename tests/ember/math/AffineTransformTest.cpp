/*
 * Checks the 2D affine helpers against values worked out by hand: taking the 2D part of a 4x4
 * matrix, joining two transforms, inverting one and mapping rectangles. A transform is listed as
 * a, b, c, d, tx, ty, and the cases pin the mapping x' = a*x + c*y + tx and y' = b*x + d*y + ty.
 * The tests share no state, and expectRectNear absorbs float rounding for both rectangle tests.
 */
#include <gtest/gtest.h>

#include "ember/math/AffineTransform.h"
#include "ember/math/Mat4.h"

using ember::AffineTransform;
using ember::Mat4;
using ember::Rect;
using ember::Vec2;

namespace {

void expectRectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-5f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-5f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-5f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-5f);
}

} // namespace

TEST(AffineTransform, FromMat4TakesThe2DPart)
{
    Mat4 m;
    // Each entry holds its index plus one, so the expected 1, 2, 5, 6, 13, 14 show that entries 0,
    // 1, 4, 5, 12 and 13 are the ones read.
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i + 1);
    EXPECT_EQ(ember::AffineTransformFromMat4(m), (AffineTransform{1, 2, 5, 6, 13, 14}));
    EXPECT_EQ(ember::AffineTransformFromMat4(Mat4::IDENTITY), AffineTransform::IDENTITY);
}

TEST(AffineTransform, ConcatAppliesFirstOperandFirst)
{
    const AffineTransform scale{2, 0, 0, 2, 0, 0};
    const AffineTransform move{1, 0, 0, 1, 10, 0};
    const Vec2 p(1, 1);
    // Scaling first takes (1, 1) to (2, 2) and then to (12, 2); moving first gives (11, 1), whose
    // x is then doubled to 22.
    EXPECT_EQ(ember::PointApplyAffineTransform(p, ember::AffineTransformConcat(scale, move)), Vec2(12, 2));
    EXPECT_EQ(ember::PointApplyAffineTransform(p, ember::AffineTransformConcat(move, scale)), Vec2(22, 2));
}

TEST(AffineTransform, InvertUndoesTheTransform)
{
    const AffineTransform t{0.5f, 1.5f, -2, 3, 7, -4};
    bool invertible = false;
    const AffineTransform inv = ember::AffineTransformInvert(t, &invertible);
    ASSERT_TRUE(invertible);
    const AffineTransform both = ember::AffineTransformConcat(t, inv);
    EXPECT_NEAR(both.a, 1, 1e-6f);
    EXPECT_NEAR(both.b, 0, 1e-6f);
    EXPECT_NEAR(both.c, 0, 1e-6f);
    EXPECT_NEAR(both.d, 1, 1e-6f);
    EXPECT_NEAR(both.tx, 0, 1e-5f);
    EXPECT_NEAR(both.ty, 0, 1e-5f);
}

TEST(AffineTransform, InvertOfDegenerateTransformIsReported)
{
    // In each case a*d - b*c is 0, for example 1*4 - 2*2 in the last one. The input must then come
    // back unchanged.
    const AffineTransform cases[] = {
        {0, 0, 0, 0, 5, 5},    // scaled to 0
        {0, 0, 0, 1, 5, 5},    // scaled to 0 on x only
        {1, 2, 2, 4, 0, 0},    // collinear axes
    };
    for (const AffineTransform& t : cases) {
        bool invertible = true;
        EXPECT_EQ(ember::AffineTransformInvert(t, &invertible), t);
        EXPECT_FALSE(invertible);
    }
}

TEST(AffineTransform, RectApplyAffineTransform)
{
    struct Case { Rect in; AffineTransform t; Rect out; };
    const Case cases[] = {
        {{0, 0, 10, 20}, {0, 1, -1, 0, 0, 0}, {-20, 0, 20, 10}},  // a quarter turn
        {{0, 0, 10, 20}, AffineTransform::IDENTITY, {0, 0, 10, 20}},
        {{1, 1, 2, 2}, {2, 0, 0, -1, 5, 5}, {7, 2, 4, 2}},          // flipped y
        {{0, 0, 10, 10}, {0, 0, 0, 0, 3, 4}, {3, 4, 0, 0}},         // scaled to 0
    };
    for (const Case& c : cases)
        expectRectNear(ember::RectApplyAffineTransform(c.in, c.t), c.out);
}

TEST(AffineTransform, RectApplyTransformUsesTheMatrix)
{
    Mat4 m;
    Mat4::createTranslation(5, 6, 100, &m);
    // Swapping the upper 2x2 part for a quarter turn gives x' = 5 - y and y' = x + 6, so x runs
    // from -15 to 5 and y from 6 to 16. The z shift of 100 must not show.
    m.m[0] = 0;
    m.m[1] = 1;
    m.m[4] = -1;
    m.m[5] = 0;
    expectRectNear(ember::RectApplyTransform(Rect(0, 0, 10, 20), m), Rect(-15, 6, 20, 10));
}
