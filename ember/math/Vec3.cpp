/*
 * Computes the length of a Vec3 and scales it to unit length, skipping vectors already exactly
 * unit or too short.
 */
#include "ember/math/Vec3.h"

#include <cmath>

namespace ember {

float Vec3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::normalize()
{
    const float n = x * x + y * y + z * z;
    if (n == 1.0f)
        return;
    const float r = std::sqrt(n);
    if (r < 2e-37f)
        return;
    const float f = 1.0f / r;
    x *= f;
    y *= f;
    z *= f;
}

} // namespace ember
