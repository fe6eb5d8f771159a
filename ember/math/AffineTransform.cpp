/*
 * Converts, combines and inverts 2D affine transforms, and maps rectangles through them or through
 * a 4x4 matrix. Both rectangle functions map the four corners and share boxOfCorners, which
 * encloses the results.
 */
#include "ember/math/AffineTransform.h"

#include <algorithm>
#include <cmath>

#include "ember/math/Mat4.h"

namespace ember {

namespace {

Rect boxOfCorners(const float xs[4], const float ys[4])
{
    // Rotation or negative scale can make any corner the outermost, hence the search over all
    // four. The initializer-list form of minmax returns copies, so nothing refers to the temporary
    // list.
    const auto [minX, maxX] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [minY, maxY] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

AffineTransform AffineTransformFromMat4(const Mat4& m)
{
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // The translation of t1 passes through the linear part of t2: moving by 5 and then doubling
    // gives tx 10, the reverse order gives 5.
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t, bool* invertible)
{
    const float det = t.a * t.d - t.b * t.c;
    // A NaN determinant fails this comparison too and so counts as not invertible.
    const bool ok = std::fabs(det) > 2e-37f;
    if (invertible)
        *invertible = ok;
    if (!ok)
        return t;

    const float q = 1.0f / det;
    // For scale 2 and tx 6, det is 4 and q is 0.25, so the result has scale 0.5 and tx -3.
    return {t.d * q, -t.b * q, -t.c * q, t.a * q, q * (t.c * t.ty - t.d * t.tx), q * (t.b * t.tx - t.a * t.ty)};
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const double cornerX[4] = {rect.getMinX(), rect.getMaxX(), rect.getMinX(), rect.getMaxX()};
    const double cornerY[4] = {rect.getMinY(), rect.getMinY(), rect.getMaxY(), rect.getMaxY()};
    float xs[4];
    float ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = static_cast<float>(double(t.a) * cornerX[i] + double(t.c) * cornerY[i] + double(t.tx));
        ys[i] = static_cast<float>(double(t.b) * cornerX[i] + double(t.d) * cornerY[i] + double(t.ty));
    }
    return boxOfCorners(xs, ys);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m)
{
    const float cornerX[4] = {rect.getMinX(), rect.getMaxX(), rect.getMinX(), rect.getMaxX()};
    const float cornerY[4] = {rect.getMinY(), rect.getMinY(), rect.getMaxY(), rect.getMaxY()};
    float xs[4];
    float ys[4];
    for (int i = 0; i < 4; ++i) {
        float r[3];
        // With z 0 and w 1 the matrix's translation applies; the third output is not used.
        MathUtil::transformVec4(m.m, cornerX[i], cornerY[i], 0.0f, 1.0f, r);
        xs[i] = r[0];
        ys[i] = r[1];
    }
    return boxOfCorners(xs, ys);
}

} // namespace ember
