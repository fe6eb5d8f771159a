#pragma once

#include "ember/math/Geometry.h"

namespace ember {

class Mat4;

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform
{
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    constexpr bool operator==(const AffineTransform&) const = default;

    static const AffineTransform IDENTITY;
};

constexpr AffineTransform AffineTransform::IDENTITY{};

constexpr Vec2 PointApplyAffineTransform(const Vec2& p, const AffineTransform& t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// The 2D part of a matrix: a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13].
AffineTransform AffineTransformFromMat4(const Mat4& m);

// Applies t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);

// A degenerate transform (absolute determinant at most 2e-37, e.g. a node
// scaled to 0) has no inverse: it is then returned unchanged and
// *invertible (when given) is false, so callers can tell.
AffineTransform AffineTransformInvert(const AffineTransform& t, bool* invertible = nullptr);

// The axis-aligned box of the four mapped corners (computed in double precision).
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

// The axis-aligned box of the four corners mapped as (x, y, 0, 1) by the matrix.
Rect RectApplyTransform(const Rect& rect, const Mat4& m);

} // namespace ember
