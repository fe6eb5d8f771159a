/*
 * Builds transform, projection and view matrices, takes them apart again, inverts them and applies
 * them to vectors. The builders write straight into the column-major array of dst, and the two
 * projections check their arguments before the first write. The determinant and the inverse share
 * one set of 2x2 minors, and decompose() uses the sign of the determinant to detect mirroring. The
 * transform methods pass through local arrays, so a vector can be transformed in place.
 */
#include "ember/math/Mat4.h"

#include <cmath>

#include "ember/math/Quaternion.h"
#include "ember/math/Vec3.h"
#include "ember/math/Vec4.h"

namespace ember {

namespace {

// Bounds both determinants and axis lengths. The reciprocal of a value this small is about 5e36,
// which still fits in a float.
constexpr float kSingularTolerance = 2e-37f;

// 2x2 minors of the first two columns (a) and of the last two (b), shared by
// the determinant and the inverse.
struct Minors
{
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Laplace expansion over column pairs: each minor of the first two columns is multiplied by
    // the complementary minor of the last two, with alternating signs from the cofactors.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// Expects a unit quaternion, since nothing here divides by its length. A quarter turn about z, (0,
// 0, 0.7071, 0.7071), gives d[0] = 0 and d[1] = 1, so the x axis lands on y.
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    float* d = dst->m;
    d[0] = 1.0f - q.y * y2 - q.z * z2;
    d[1] = q.x * y2 + q.w * z2;
    d[2] = q.x * z2 - q.w * y2;
    d[3] = 0.0f;
    d[4] = q.x * y2 - q.w * z2;
    d[5] = 1.0f - q.x * x2 - q.z * z2;
    d[6] = q.y * z2 + q.w * x2;
    d[7] = 0.0f;
    d[8] = q.x * z2 + q.w * y2;
    d[9] = q.y * z2 - q.w * x2;
    d[10] = 1.0f - q.x * x2 - q.y * y2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

bool Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    const float theta = fieldOfView * 0.017453292f * 0.5f;
    // A field of view of 0 has a tangent of 0, which would make the reciprocal below infinite.
    if (std::fabs(std::fmod(theta, 1.5707964f)) < 1e-6f)
        return false;
    if (aspectRatio == 0.0f || zFar == zNear)
        return false;

    const float fn = 1.0f / (zFar - zNear);
    const float d = 1.0f / std::tan(theta);
    float* m = dst->m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = (1.0f / aspectRatio) * d;
    m[5] = d;
    // With near 1 and far 3, m[10] is -2 and m[14] is -3. A point at z = -1 gets depth -1 with w =
    // 1, and one at z = -3 gets depth 3 with w = 3, so dividing by w gives -1 and 1.
    m[10] = -(zNear + zFar) * fn;
    // Copies -z into w, which makes the later division by w shrink distant points.
    m[11] = -1.0f;
    m[14] = zFar * -2.0f * zNear * fn;
    return true;
}

bool Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst)
{
    if (left == right || bottom == top || zNear == zFar)
        return false;

    float* m = dst->m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    // Scale and offset map each range to -1..1: for left 0 and right 200, m[0] is 0.01 and m[12]
    // is -1, so x = 200 becomes 1.
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = 2.0f / (zNear - zFar);
    m[12] = (left + right) / (left - right);
    m[13] = (bottom + top) / (bottom - top);
    m[14] = (zNear + zFar) / (zNear - zFar);
    m[15] = 1.0f;
    return true;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // Points from the target back to the eye, so the view looks along negative z.
    Vec3 zAxis = eye - Vec3(targetX, targetY, targetZ);
    zAxis.normalize();

    Vec3 xAxis;
    Vec3::cross(up, zAxis, &xAxis);
    xAxis.normalize();

    // Recomputed from the other two axes, so the given up vector need not be perpendicular to the
    // view direction.
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* m = dst->m;
    // The axes go into the rows, which is the transpose and therefore the inverse of the camera's
    // rotation.
    m[0] = xAxis.x;
    m[1] = yAxis.x;
    m[2] = zAxis.x;
    m[3] = 0.0f;
    m[4] = xAxis.y;
    m[5] = yAxis.y;
    m[6] = zAxis.y;
    m[7] = 0.0f;
    m[8] = xAxis.z;
    m[9] = yAxis.z;
    m[10] = zAxis.z;
    m[11] = 0.0f;
    // Moves the eye to the origin. With the eye at (0, 0, 5), the target at the origin and up
    // along y, m[14] is -5 and the target ends up at z = -5.
    m[12] = -xAxis.dot(eye);
    m[13] = -yAxis.dot(eye);
    m[14] = -zAxis.dot(eye);
    m[15] = 1.0f;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation)
        translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation)
        return true;

    Vec3 xAxis(m[0], m[1], m[2]);
    Vec3 yAxis(m[4], m[5], m[6]);
    Vec3 zAxis(m[8], m[9], m[10]);
    const float sx = xAxis.length();
    const float sy = yAxis.length();
    float sz = zAxis.length();
    // A quaternion cannot express mirroring, so a negative determinant is charged to the z scale.
    // A matrix that scales by (-1, 1, 1) is reported as (1, 1, -1) together with a half turn about
    // y.
    if (determinant() < 0.0f)
        sz = -sz;
    if (scale)
        scale->set(sx, sy, sz);

    if (!rotation)
        return true;
    if (sx < kSingularTolerance || sy < kSingularTolerance || std::fabs(sz) < kSingularTolerance)
        return false;

    xAxis *= 1.0f / sx;
    yAxis *= 1.0f / sy;
    zAxis *= 1.0f / sz;

    Quaternion& q = *rotation;
    // For a pure rotation this sum equals 4w². The identity gives 4, hence s = 0.25 and w = 1.
    const float trace = xAxis.x + yAxis.y + zAxis.z + 1.0f;
    if (trace > 1e-6f) {
        const float s = 0.5f / std::sqrt(trace);
        q.w = 0.25f / s;
        q.x = (yAxis.z - zAxis.y) * s;
        q.y = (zAxis.x - xAxis.z) * s;
        q.z = (xAxis.y - yAxis.x) * s;
    } else if (xAxis.x > yAxis.y && xAxis.x > zAxis.z) {
        // With w near zero, dividing by it would lose precision, so the largest diagonal entry
        // picks the component to solve for first, and the others follow from it.
        const float s = 0.5f / std::sqrt(1.0f + xAxis.x - yAxis.y - zAxis.z);
        q.w = (yAxis.z - zAxis.y) * s;
        q.x = 0.25f / s;
        q.y = (yAxis.x + xAxis.y) * s;
        q.z = (zAxis.x + xAxis.z) * s;
    } else if (yAxis.y > zAxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yAxis.y - xAxis.x - zAxis.z);
        q.w = (zAxis.x - xAxis.z) * s;
        q.x = (yAxis.x + xAxis.y) * s;
        q.y = 0.25f / s;
        q.z = (zAxis.y + yAxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zAxis.z - xAxis.x - yAxis.y);
        q.w = (xAxis.y - yAxis.x) * s;
        q.x = (zAxis.x + xAxis.z) * s;
        q.y = (zAxis.y + yAxis.z) * s;
        q.z = 0.25f / s;
    }
    return true;
}

float Mat4::determinant() const
{
    // The minors are not cached, because m is public and may change between calls.
    return Minors(m).determinant();
}

bool Mat4::inverse()
{
    const Minors k(m);
    const float det = k.determinant();
    // The bound is absolute and tiny, so a uniform scale of 0.001, with a determinant of 1e-9,
    // still inverts.
    if (std::fabs(det) <= kSingularTolerance)
        return false;

    // The adjugate: the transposed cofactor matrix.
    float adj[16];
    // Written to a separate array because later entries still read the original m. For a
    // translation by 2 along x, b1 is -2, so adj[12] becomes -2 and the determinant is 1.
    adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;
    adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;
    adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;
    adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    MathUtil::multiplyMatrix(adj, 1.0f / det, m);
    return true;
}

// The resulting w is dropped without dividing by it, so a perspective matrix does not give
// projected coordinates here.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    float r[3];
    MathUtil::transformVec4(m, x, y, z, w, r);
    dst->set(r[0], r[1], r[2]);
}

void Mat4::transformVector(const Vec3& v, Vec3* dst) const
{
    transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformPoint(const Vec3& p, Vec3* dst) const
{
    transformVector(p.x, p.y, p.z, 1.0f, dst);
}

void Mat4::transformVector(Vec4* v) const
{
    // Source and destination are the same object; the overload below copies the input and finishes
    // the result before it writes.
    transformVector(*v, v);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float r[4];
    MathUtil::transformVec4(m, in, r);
    dst->set(r[0], r[1], r[2], r[3]);
}

} // namespace ember
