/*
 * Implements the tolerant comparisons and the edge-inclusive tests of Size and Rect.
 */
#include "ember/math/Geometry.h"

#include <cfloat>
#include <cmath>

namespace ember {

bool Size::equals(const Size& other) const
{
    // The tolerance is absolute: floats of 1 or more lie at least FLT_EPSILON apart, so among them
    // only identical values can pass.
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

bool Rect::equals(const Rect& other) const
{
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX()
        && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& other) const
{
    // Looks for a gap on either axis: spans 0..10 and 10..20 have none, as 10 < 10 is false.
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX()
             || getMaxY() < other.getMinY() || other.getMaxY() < getMinY());
}

} // namespace ember
