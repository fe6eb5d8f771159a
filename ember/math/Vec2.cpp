/*
 * Implements the Vec2 operations that need square roots or tolerances.
 */
#include "ember/math/Vec2.h"

#include <cfloat>
#include <cmath>

namespace ember {

float Vec2::distance(const Vec2& other) const
{
    const float dx = other.x - x;
    const float dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

void Vec2::normalize()
{
    float n = x * x + y * y;
    if (n == 1.0f)
        return;
    // Until here n is the squared length, which is enough for the exact unit test above.
    n = std::sqrt(n);
    if (n < 2e-37f)
        return;
    const float f = 1.0f / n;
    x *= f;
    y *= f;
}

bool Vec2::equals(const Vec2& other) const
{
    // From 1.0 upwards neighbouring floats are at least FLT_EPSILON apart, so there this amounts
    // to exact equality.
    return std::fabs(x - other.x) < FLT_EPSILON && std::fabs(y - other.y) < FLT_EPSILON;
}

bool Vec2::fuzzyEquals(const Vec2& other, float tolerance) const
{
    return x - tolerance <= other.x && other.x <= x + tolerance
        && y - tolerance <= other.y && other.y <= y + tolerance;
}

} // namespace ember
