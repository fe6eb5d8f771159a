/*
 * Checks the 3D and 4D vectors and the quaternion, using Mat4 to turn rotations into something
 * that can be applied to a vector. Quaternions are listed as x, y, z, w, with w = 1 for no
 * rotation, angles are in radians, and positive angles follow the right-hand rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ember/math/Mat4.h"
#include "ember/math/Quaternion.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"

using ember::Mat4;
using ember::Quaternion;
using ember::Vec3;
using ember::Vec4;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(Vec3, DefaultsAndArithmetic)
{
    EXPECT_EQ(Vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(Vec3(1, 2, 3) + Vec3(1, 1, 1), Vec3(2, 3, 4));
    Vec3 d;
    Vec3::subtract(Vec3(1, 2, 3), Vec3(3, 2, 1), &d);
    // The result is the first argument minus the second.
    EXPECT_EQ(d, Vec3(-2, 0, 2));
    // 1*4 - 2*5 + 3*6 = 12.
    EXPECT_EQ(Vec3(1, 2, 3).dot(Vec3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vec3::dot(Vec3(1, 0, 0), Vec3(0, 1, 0)), 0.0f);
}

TEST(Vec3, CrossIsRightHandedAndMayAlias)
{
    Vec3 c;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &c);
    EXPECT_EQ(c, Vec3(0, 0, 1));
    Vec3 p(0, 1, 0);
    // The destination is also the first operand, so all three components must be worked out before
    // p is overwritten.
    Vec3::cross(p, Vec3(0, 0, 1), &p);
    EXPECT_EQ(p, Vec3(1, 0, 0));
}

TEST(Vec3, Normalize)
{
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -5}, {0, 0, -1}},
        {{1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
}

TEST(Vec4, DefaultAndScale)
{
    EXPECT_EQ(Vec4(), Vec4(0, 0, 0, 0));
    Vec4 v(1, -2, 3, 0.5f);
    v.scale(2);
    EXPECT_EQ(v, Vec4(2, -4, 6, 1));
}

TEST(Quaternion, DefaultIsIdentity)
{
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    Mat4 m;
    Mat4::createRotation(Quaternion(), &m);
    EXPECT_TRUE(m.isIdentity());
}

TEST(Quaternion, AxisAngleRotatesVectors)
{
    struct Case { Vec3 axis; float angle; Vec3 in, out; };
    // The cases cover a quarter turn about each axis, a half turn, and a third of a turn about the
    // diagonal, which sends x to y.
    const Case cases[] = {
        {{0, 0, 1}, kPi / 2, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 7}, kPi / 2, {1, 0, 0}, {0, 1, 0}},  // the axis is normalised
        {{1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, kPi / 2, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, kPi, {1, 2, 0}, {-1, -2, 0}},
        {{1, 1, 1}, 2 * kPi / 3, {1, 0, 0}, {0, 1, 0}},  // cycles the axes
    };
    for (const Case& c : cases) {
        Quaternion q;
        Quaternion::createFromAxisAngle(c.axis, c.angle, &q);
        Mat4 m;
        Mat4::createRotation(q, &m);
        Vec3 out;
        m.transformVector(c.in, &out);
        EXPECT_NEAR(out.x, c.out.x, 1e-5f);
        EXPECT_NEAR(out.y, c.out.y, 1e-5f);
        EXPECT_NEAR(out.z, c.out.z, 1e-5f);
    }
    const Quaternion q(Vec3(0, 0, 1), kPi / 2);
    // A quaternion stores half the angle: for a quarter turn both sin(pi/4) and cos(pi/4) equal
    // the square root of 0.5.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

TEST(Quaternion, FromRotationMatrixRoundTrips)
{
    const Quaternion q(Vec3(-1, 2, 0.5f), 1.3f);
    Mat4 m;
    Mat4::createRotation(q, &m);
    Quaternion got;
    ASSERT_TRUE(Quaternion::createFromRotationMatrix(m, &got));
    // q and -q describe the same rotation; the signs match here because w = cos(0.65) is positive.
    EXPECT_NEAR(got.x, q.x, 1e-5f);
    EXPECT_NEAR(got.y, q.y, 1e-5f);
    EXPECT_NEAR(got.z, q.z, 1e-5f);
    EXPECT_NEAR(got.w, q.w, 1e-5f);
}

TEST(Quaternion, Normalize)
{
    Quaternion q(0, 0, 0, 2);
    q.normalize();
    EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
    Quaternion tiny(1e-7f, 0, 0, 0);  // below the tolerance: unchanged
    tiny.normalize();
    EXPECT_EQ(tiny, Quaternion(1e-7f, 0, 0, 0));
    Quaternion q2(1, 1, 1, 1);
    q2.normalize();
    // The length of (1, 1, 1, 1) is 2, so each component becomes 0.5.
    EXPECT_FLOAT_EQ(q2.x, 0.5f);
    EXPECT_FLOAT_EQ(q2.w, 0.5f);
}
