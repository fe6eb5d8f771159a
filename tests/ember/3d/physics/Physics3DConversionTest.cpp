/*
 * Checks that the engine's Mat4 and Bullet's btTransform describe the same placement after
 * conversion in either direction. A table of named matrices goes through one loop that compares
 * elements, then the round trip, then a point moved by each library. Vectors are checked
 * separately and must come through unchanged.
 */
#include "ember/3d/physics/Physics3DConversion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ember/math/Quaternion.h"

namespace ember {
namespace {

struct ConversionCase
{
    const char* name;
    Mat4 matrix;
};

Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

Mat4 rotation(const Vec3& axis, float radians)
{
    Mat4 m;
    Mat4::createRotation(Quaternion(axis, radians), &m);
    return m;
}

TEST(Physics3DConversionTest, MatrixToTransformReadsRotationRowsAndOrigin)
{
    const ConversionCase cases[] = {
        {"identity", Mat4::IDENTITY},
        {"translation", translation(1.5f, -2.0f, 30.0f)},
        {"quarter turn about y", rotation(Vec3(0, 1, 0), static_cast<float>(M_PI / 2))},
        {"turn and move", translation(-4, 5, 6) * rotation(Vec3(1, 2, 3), 0.7f)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The float array is read directly, so the layout itself is under test: columns lie one
        // after another, and row 1, column 2 is m[2 * 4 + 1] = m[9].
        const float* m = c.matrix.m;
        const btTransform t = convertMat4TobtTransform(c.matrix);
        const btMatrix3x3& basis = t.getBasis();
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_FLOAT_EQ(basis[row][column], m[column * 4 + row]) << row << "," << column;
        }
        EXPECT_FLOAT_EQ(t.getOrigin().x(), m[12]);
        EXPECT_FLOAT_EQ(t.getOrigin().y(), m[13]);
        EXPECT_FLOAT_EQ(t.getOrigin().z(), m[14]);

        // Back again: rigid transforms survive the round trip.
        const Mat4 back = convertbtTransformToMat4(t);
        // Near 30 neighbouring floats are about 1.9e-6 apart, so with this tolerance the
        // translation of 30 has to come back exactly.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(back.m[i], m[i], 1e-6f) << i;

        // A point lands in the same place through either library.
        const Vec3 point(0.25f, -3.0f, 7.0f);
        Vec3 ours;
        c.matrix.transformPoint(point, &ours);
        const Vec3 theirs = convertbtVector3ToVec3(t * convertVec3TobtVector3(point));
        EXPECT_NEAR(theirs.x, ours.x, 1e-5f);
        EXPECT_NEAR(theirs.y, ours.y, 1e-5f);
        EXPECT_NEAR(theirs.z, ours.z, 1e-5f);
    }
}

TEST(Physics3DConversionTest, VectorsKeepTheirComponents)
{
    // Compared with EXPECT_EQ, so a conversion that scaled or rounded would fail on 1e6 beside
    // -1e-6.
    const Vec3 values[] = {Vec3(0, 0, 0), Vec3(1, -2, 3), Vec3(-0.5f, 1e6f, -1e-6f)};
    for (const Vec3& v : values) {
        const btVector3 converted = convertVec3TobtVector3(v);
        EXPECT_EQ(converted.x(), v.x);
        EXPECT_EQ(converted.y(), v.y);
        EXPECT_EQ(converted.z(), v.z);
        EXPECT_EQ(convertbtVector3ToVec3(converted), v);
    }
}

} // namespace
} // namespace ember
