/*
 * Checks the 4x4 matrix: products, transforms, projections, view matrices, determinant, inverse
 * and decomposition. Entries are stored column by column, with the translation in entries 12 to
 * 14, and vectors are multiplied on the right, so the right operand of a product acts first. The
 * small builders below make the inputs, and MatricesNear compares results where rounding is
 * expected. Operations that can fail return false or clear a flag, and the tests also pin what the
 * outputs then hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "MathTestUtil.h"
#include "ember/math/Mat4.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"

using ember::Mat4;
using ember::MathUtil;
using ember::Quaternion;
using ember::Vec3;
using ember::Vec4;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

// Sets only the diagonal, relying on a new matrix being the identity for everything else.
Mat4 scaling(float x, float y, float z)
{
    Mat4 m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// The angle is in radians, and the axis need not have unit length; callers pass axes such as (1,
// 1, 0).
Mat4 rotation(const Vec3& axis, float angle)
{
    Mat4 m;
    Mat4::createRotation(Quaternion(axis, angle), &m);
    return m;
}

// Carries all four components, so callers can look at w before any perspective division.
Vec4 apply(const Mat4& m, const Vec4& v)
{
    Vec4 out;
    m.transformVector(v, &out);
    return out;
}

} // namespace

TEST(Mat4, NewMatrixIsIdentity)
{
    const Mat4 m;
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ(m, Mat4::IDENTITY);
    // Indices 0, 5, 10 and 15 are the diagonal, and they are the multiples of 5 below 16.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST(Mat4, ProductAppliesRightOperandFirst)
{
    // Scale first, then translate.
    const Mat4 m = translation(10, 20, 30) * scaling(2, 3, 4);
    const Vec4 p = apply(m, Vec4(1, 1, 1, 1));
    // (1, 1, 1) is scaled to (2, 3, 4) and then moved. With the operands swapped below, it is
    // moved to (11, 21, 31) first and then scaled to (22, 63, 124).
    EXPECT_EQ(p, Vec4(12, 23, 34, 1));

    Mat4 dst;
    Mat4::multiply(scaling(2, 3, 4), translation(10, 20, 30), &dst);
    EXPECT_EQ(apply(dst, Vec4(1, 1, 1, 1)), Vec4(22, 63, 124, 1));
}

TEST(Mat4, ProductMayWriteIntoAnOperand)
{
    const Mat4 a = rotation(Vec3(0, 0, 1), 0.3f) * translation(1, 2, 3);
    const Mat4 b = scaling(2, -1, 0.5f) * rotation(Vec3(1, 1, 0), 1.1f);
    const Mat4 expected = a * b;

    // The destination is the left operand here and the right operand further down. Writing entries
    // before all inputs are read would corrupt later sums. A tolerance of 0 demands the same
    // values as the product into a separate matrix.
    Mat4 left = a;
    left.multiply(b);
    EXPECT_TRUE(MatricesNear(left, expected, 0));

    Mat4 right = b;
    Mat4::multiply(a, right, &right);
    EXPECT_TRUE(MatricesNear(right, expected, 0));

    Mat4 scaled = a;
    MathUtil::multiplyMatrix(scaled.m, 2.0f, scaled.m);
    EXPECT_FLOAT_EQ(scaled.m[12], 2 * a.m[12]);
}

TEST(Mat4, TransformsPointsAndDirections)
{
    const Mat4 m = translation(5, 6, 7);
    Vec3 out;
    m.transformVector(Vec3(1, 2, 3), &out);  // a direction ignores translation
    EXPECT_EQ(out, Vec3(1, 2, 3));
    m.transformPoint(Vec3(1, 2, 3), &out);
    EXPECT_EQ(out, Vec3(6, 8, 10));
    // The fourth argument is w, which multiplies the translation: 1 + 2*5 = 11, 2 + 2*6 = 14 and 3
    // + 2*7 = 17. A direction behaves as w = 0 and a point as w = 1.
    m.transformVector(1, 2, 3, 2, &out);
    EXPECT_EQ(out, Vec3(11, 14, 17));

    Vec4 v(1, 1, 1, 1);
    m.transformVector(&v);
    EXPECT_EQ(v, Vec4(6, 7, 8, 1));
}

TEST(Mat4, TransformVec4WithScalarsWritesThreeFloatsOnly)
{
    const Mat4 m = translation(1, 2, 3);
    // The 42 is a guard value: the overload taking scalars must leave the fourth float alone, so a
    // three-float buffer is enough for it.
    float dst[4] = {0, 0, 0, 42.0f};
    MathUtil::transformVec4(m.m, 1, 1, 1, 1, dst);
    EXPECT_EQ(dst[0], 2.0f);
    EXPECT_EQ(dst[1], 3.0f);
    EXPECT_EQ(dst[2], 4.0f);
    EXPECT_EQ(dst[3], 42.0f);
}

TEST(Mat4, Transpose)
{
    Mat4 m = translation(1, 2, 3);
    m.transpose();
    // The translation moves from entries 12, 13 and 14 to 3, 7 and 11, and the zeros of the bottom
    // row take its place.
    EXPECT_EQ(m.m[3], 1.0f);
    EXPECT_EQ(m.m[7], 2.0f);
    EXPECT_EQ(m.m[11], 3.0f);
    EXPECT_EQ(m.m[12], 0.0f);
}

TEST(Mat4, Orthographic)
{
    Mat4 m;
    // The 960 by 640 area maps to -1..1 on both axes, so its middle (480, 320) lands on the
    // origin.
    ASSERT_TRUE(Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &m));
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{960, 640, 0}, {1, 1, 0}},
        {{0, 0, 0}, {-1, -1, 0}},
        {{480, 320, 0}, {0, 0, 0}},
        {{0, 0, 1024}, {-1, -1, -1}},  // the near plane (z = 1024 towards the eye) is -1
    };
    for (const Case& c : cases) {
        Vec3 out;
        m.transformPoint(c.in, &out);
        EXPECT_NEAR(out.x, c.out.x, 1e-6f);
        EXPECT_NEAR(out.y, c.out.y, 1e-6f);
        EXPECT_NEAR(out.z, c.out.z, 1e-6f);
    }
}

TEST(Mat4, DegenerateProjectionsLeaveTheDestination)
{
    // A recognisable matrix that is neither zero nor identity, so even a partial write by a
    // failing call shows up in the comparison.
    const Mat4 sentinel = translation(7, 8, 9);
    struct Case { float fov, aspect, zNear, zFar; };
    // Fields of view of 0, 180 and 360 degrees have no usable tangent of the half angle; the other
    // two rows would divide by a zero aspect or a zero depth range.
    const Case perspectives[] = {
        {0, 1.5f, 10, 100}, {180, 1.5f, 10, 100}, {360, 1.5f, 10, 100},
        {60, 0, 10, 100}, {60, 1.5f, 10, 10},
    };
    for (const Case& c : perspectives) {
        Mat4 m = sentinel;
        EXPECT_FALSE(Mat4::createPerspective(c.fov, c.aspect, c.zNear, c.zFar, &m)) << c.fov;
        EXPECT_EQ(m, sentinel);
    }
    Mat4 m = sentinel;
    EXPECT_FALSE(Mat4::createOrthographicOffCenter(0, 0, 0, 640, -1, 1, &m));
    EXPECT_FALSE(Mat4::createOrthographicOffCenter(0, 960, 5, 5, -1, 1, &m));
    EXPECT_FALSE(Mat4::createOrthographicOffCenter(0, 960, 0, 640, 1, 1, &m));
    EXPECT_EQ(m, sentinel);
}

TEST(Mat4, PerspectiveEntries)
{
    // Starting from a non-zero matrix proves that the call writes the zero entries too, instead of
    // counting on a cleared destination.
    Mat4 m = translation(1, 1, 1);
    ASSERT_TRUE(Mat4::createPerspective(60, 1.5f, 10, 873.35f, &m));
    Mat4 expected;
    for (float& f : expected.m)
        f = 0;
    // Entry 5 is 1 / tan(30 degrees) = 1.7320508, and entry 0 is that divided by the aspect of
    // 1.5. Entry 11 is -1, which makes w the distance in front of the eye.
    expected.m[0] = 1.1547005f;
    expected.m[5] = 1.7320508f;
    expected.m[10] = -883.35f / 863.35f;
    expected.m[11] = -1;
    expected.m[14] = -2 * 873.35f * 10 / 863.35f;
    EXPECT_TRUE(MatricesNear(m, expected, 1e-5f));
}

TEST(Mat4, WindowProjectionAt960x640)
{
    // The three-dimensional window projection: eye at 640 / 1.1566 above the
    // centre, near 10, far zEye + 320.
    const float zEye = 640.0f / 1.1566f;
    EXPECT_NEAR(zEye, 553.35f, 0.01f);

    Mat4 projection;
    ASSERT_TRUE(Mat4::createPerspective(60, 960.0f / 640.0f, 10, zEye + 320, &projection));
    Mat4 view;
    Mat4::createLookAt(Vec3(480, 320, zEye), Vec3(480, 320, 0), Vec3(0, 1, 0), &view);
    const Mat4 m = projection * view;

    const Vec4 centre = apply(m, Vec4(480, 320, 0, 1));
    EXPECT_NEAR(centre.x, 0, 1e-3f);
    EXPECT_NEAR(centre.y, 0, 1e-3f);
    // The centre lies on the plane z = 0, zEye in front of the eye, and w carries that distance.
    EXPECT_NEAR(centre.w, zEye, 1e-2f);

    // The eye distance makes the window slightly wider than clip space:
    // the corner (0, 0) lands about 0.79 points outside.
    const Vec4 corner = apply(m, Vec4(0, 0, 0, 1));
    // Divides by w and maps -1..1 to points. At the corner x / w is about -480 * 1.1547 / 553.35 =
    // -1.00164, which gives -0.00164 * 480 = -0.79.
    const float screenX = (corner.x / corner.w + 1) * 0.5f * 960;
    const float screenY = (corner.y / corner.w + 1) * 0.5f * 640;
    EXPECT_NEAR(screenX, -0.79f, 0.01f);
    EXPECT_NEAR(screenY, -0.53f, 0.01f);
}

TEST(Mat4, LookAt)
{
    Mat4 view;
    Mat4::createLookAt(0, 0, 5, 0, 0, 0, 0, 2, 0, &view);  // up need not be unit length
    Vec3 out;
    view.transformPoint(Vec3(0, 0, 0), &out);
    // The eye sits at z = 5 and looks down its own negative z axis, so the origin ends up 5 in
    // front of it, at -5.
    EXPECT_EQ(out, Vec3(0, 0, -5));
    view.transformPoint(Vec3(1, 2, 5), &out);
    EXPECT_EQ(out, Vec3(1, 2, 0));

    // Looking down the x axis from +x: world -z is the view's right.
    Mat4::createLookAt(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), &view);
    view.transformPoint(Vec3(0, 0, -1), &out);
    EXPECT_NEAR(out.x, 1, 1e-6f);
    EXPECT_NEAR(out.y, 0, 1e-6f);
    // The point is level with the target, which is 10 away from the eye.
    EXPECT_NEAR(out.z, -10, 1e-6f);
}

TEST(Mat4, Determinant)
{
    struct Case { Mat4 m; float det; };
    const Case cases[] = {
        {Mat4(), 1},
        {scaling(2, 3, 4), 24},
        {scaling(-1, 1, 1), -1},
        {translation(5, 6, 7), 1},
        {rotation(Vec3(1, 2, 3), 0.7f) * scaling(2, 2, 2), 8},
        {scaling(0, 1, 1), 0},
        {MatrixFromColumns({1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2}), 72},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.m.determinant(), c.det, 1e-4f * std::max(1.0f, std::abs(c.det)));
}

TEST(Mat4, InverseOfInvertibleMatrices)
{
    const Mat4 matrices[] = {
        translation(1, 2, 3),
        scaling(2, -4, 0.5f),
        rotation(Vec3(0, 0, 1), kPi / 3) * translation(-7, 3, 2),
        translation(100, -50, 3) * rotation(Vec3(1, 1, 1), 2.0f) * scaling(3, 0.25f, 2),
        MatrixFromColumns({1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2}),
    };
    for (const Mat4& m : matrices) {
        Mat4 inv = m;
        ASSERT_TRUE(inv.inverse());
        // The product is tried in both orders, since an inverse must work from either side.
        EXPECT_TRUE(MatricesNear(m * inv, Mat4::IDENTITY, 1e-4f));
        EXPECT_TRUE(MatricesNear(inv * m, Mat4::IDENTITY, 1e-4f));

        bool invertible = false;
        // The copying form must give exactly the in-place result, and the flag starts false so
        // that the call has to set it.
        EXPECT_EQ(m.getInversed(&invertible), inv);
        EXPECT_TRUE(invertible);
    }
    Mat4 inv = translation(1, 2, 3);
    ASSERT_TRUE(inv.inverse());
    EXPECT_EQ(inv, translation(-1, -2, -3));
}

TEST(Mat4, InverseOfSingularMatricesIsReported)
{
    Mat4 zero;
    // A new matrix is the identity, so the zero matrix has to be cleared by hand.
    for (float& f : zero.m)
        f = 0;
    const Mat4 singular[] = {zero, scaling(0, 0, 1), translation(5, 5, 0) * scaling(0, 1, 1)};
    for (const Mat4& m : singular) {
        Mat4 copy = m;
        EXPECT_FALSE(copy.inverse());
        // On failure the matrix keeps its old value, and the copying form below returns the
        // original. The flag is optional there.
        EXPECT_EQ(copy, m);

        bool invertible = true;
        EXPECT_EQ(m.getInversed(&invertible), m);
        EXPECT_FALSE(invertible);
        EXPECT_EQ(m.getInversed(), m);
    }
}

TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation)
{
    const Quaternion q(Vec3(1, 2, 3), 0.8f);
    Mat4 r;
    Mat4::createRotation(q, &r);
    // Built as translation * rotation * scale, the order that decompose takes apart; scaling after
    // the rotation would generally shear the axes, and the parts would not come back.
    const Mat4 m = translation(4, 5, 6) * r * scaling(2, 3, 0.5f);

    Vec3 s, t;
    Quaternion got;
    ASSERT_TRUE(m.decompose(&s, &got, &t));
    EXPECT_EQ(t, Vec3(4, 5, 6));
    EXPECT_NEAR(s.x, 2, 1e-5f);
    EXPECT_NEAR(s.y, 3, 1e-5f);
    EXPECT_NEAR(s.z, 0.5f, 1e-5f);
    // Signs can be compared directly here because q.w = cos(0.4) is positive; the half-turn test
    // has to allow for either sign.
    EXPECT_NEAR(got.x, q.x, 1e-5f);
    EXPECT_NEAR(got.y, q.y, 1e-5f);
    EXPECT_NEAR(got.z, q.z, 1e-5f);
    EXPECT_NEAR(got.w, q.w, 1e-5f);

    // Each output is optional.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, &t));
    EXPECT_TRUE(m.decompose(&s, nullptr, nullptr));
}

TEST(Mat4, DecomposeRotationBranches)
{
    // Half turns drive the trace to -1 and take the x, y and z branches.
    const Vec3 axes[] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1),
                         Vec3(1, 0.5f, 0), Vec3(0, 1, 0.5f), Vec3(0.5f, 0, 1), Vec3(1, 1, 0)};
    for (const Vec3& axis : axes) {
        Quaternion q(axis, kPi);
        Mat4 m;
        Mat4::createRotation(q, &m);
        Quaternion got;
        ASSERT_TRUE(m.getRotation(&got));
        // q and -q are the same rotation.
        const float sign = (got.x * q.x + got.y * q.y + got.z * q.z + got.w * q.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * got.x, q.x, 1e-5f);
        EXPECT_NEAR(sign * got.y, q.y, 1e-5f);
        EXPECT_NEAR(sign * got.z, q.z, 1e-5f);
        EXPECT_NEAR(sign * got.w, q.w, 1e-5f);
    }
}

TEST(Mat4, DecomposeMirroredAxisGivesNegativeZScale)
{
    Vec3 s;
    Quaternion q;
    ASSERT_TRUE(scaling(-1, 1, 1).decompose(&s, &q, nullptr));
    // A negative determinant is put down to z, whichever axis was mirrored. Taking z scale -1 out
    // of diag(-1, 1, 1) leaves diag(-1, 1, -1), a half turn about y.
    EXPECT_EQ(s, Vec3(1, 1, -1));
    EXPECT_EQ(q, Quaternion(0, 1, 0, 0));  // mirror folded into a half turn about y
}

TEST(Mat4, DecomposeZeroAxisFailsButWritesScaleAndTranslation)
{
    const Mat4 m = translation(1, 2, 3) * scaling(0, 2, 2);
    // The starting values differ from any expected result, so the checks show that the scale was
    // written and the rotation was left alone.
    Vec3 s(9, 9, 9), t;
    Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(m.decompose(&s, &q, &t));
    EXPECT_EQ(t, Vec3(1, 2, 3));
    EXPECT_EQ(s, Vec3(0, 2, 2));
    EXPECT_EQ(q, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
}
