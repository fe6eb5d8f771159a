/*
 * Builds quaternions from an axis and angle or from a matrix, leaving the matrix case to
 * Mat4::decompose(), and rescales them to unit length.
 */
#include "ember/math/Quaternion.h"

#include <cmath>

#include "ember/math/Mat4.h"
#include "ember/math/Vec3.h"

namespace ember {

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    // Normalizes a copy, so the caller's axis stays as it was. A zero axis stays zero and leaves
    // only w set.
    Vec3 n = axis;
    n.normalize();
    dst->x = n.x * s;
    dst->y = n.y * s;
    dst->z = n.z * s;
    dst->w = std::cos(half);
}

bool Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst)
{
    return m.getRotation(dst);
}

void Quaternion::normalize()
{
    const float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f)
        return;
    const float r = std::sqrt(n);
    if (r < 1e-6f)
        return;
    const float f = 1.0f / r;
    x *= f;
    y *= f;
    z *= f;
    w *= f;
}

} // namespace ember
