/*
 * Measures by geometry, without drawing, how much of a pixel box a command's triangles cover. Each
 * vertex is projected to window coordinates once, then each indexed triangle is looked up in that
 * array and its area added. Triangles wholly outside or inside the box take a short way; the
 * others are cut by its four edges in turn. The areas are exact shapes rather than counted pixels,
 * so the sum can be fractional.
 */
#include "ember/renderer/TriangleCoverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ember/renderer/TrianglesCommand.h"

namespace ember {

namespace {

struct Point
{
    float x, y;
};

// At most 3 + 4 corners once a triangle is cut by the four edges.
using Polygon = std::array<Point, 8>;

// Keeps the part of `in` (n corners) on the inner side of one edge of the
// box; `inside(p)` and `cross(a, b)` describe the edge.
template <typename Inside, typename Cross>
int clipEdge(const Polygon& in, int n, Polygon& out, Inside inside, Cross cross)
{
    // Walks the sides a to b, keeping a when it is inside and adding the crossing point when the
    // side changes sides. A convex shape crosses a line at most twice, so each edge adds at most
    // one corner. `out` must be a different array from `in`; with n = 0 nothing runs.
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % n];
        const bool aIn = inside(a);
        const bool bIn = inside(b);
        if (aIn) out[count++] = a;
        if (aIn != bIn) out[count++] = cross(a, b);
    }
    return count;
}

float shoelace(const Polygon& p, int n)
{
    float twice = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sign only tells the winding, so both windings count alike. Corners (0,0), (4,0), (0,3)
    // sum to 12, an area of 6.
    return std::abs(twice) * 0.5f;
}

float clippedArea(const Point& a, const Point& b, const Point& c, const PixelBox& box)
{
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (maxX <= box.x0 || minX >= box.x1 || maxY <= box.y0 || minY >= box.y1) return 0.0f;
    Polygon p{a, b, c};
    if (minX >= box.x0 && maxX <= box.x1 && minY >= box.y0 && maxY <= box.y1) return shoelace(p, 3);

    Polygon q;
    int n = 3;
    // The divisor here and in atY cannot be 0: clipEdge asks for a crossing only when the two ends
    // lie on different sides of the edge, so their coordinates differ.
    auto atX = [](const Point& s, const Point& e, float x) {
        return Point{x, s.y + (e.y - s.y) * (x - s.x) / (e.x - s.x)};
    };
    auto atY = [](const Point& s, const Point& e, float y) {
        return Point{s.x + (e.x - s.x) * (y - s.y) / (e.y - s.y), y};
    };
    // p and q swap roles at each cut, and after four the result is back in p. With a box from 0 to
    // 10 both ways, the triangle (0,0), (15,0), (0,15) ends as (0,0), (10,0), (10,5), (5,10),
    // (0,10), an area of 87.5.
    n = clipEdge(p, n, q, [&](const Point& v) { return v.x >= box.x0; },
                 [&](const Point& s, const Point& e) { return atX(s, e, box.x0); });
    n = clipEdge(q, n, p, [&](const Point& v) { return v.x <= box.x1; },
                 [&](const Point& s, const Point& e) { return atX(s, e, box.x1); });
    n = clipEdge(p, n, q, [&](const Point& v) { return v.y >= box.y0; },
                 [&](const Point& s, const Point& e) { return atY(s, e, box.y0); });
    n = clipEdge(q, n, p, [&](const Point& v) { return v.y <= box.y1; },
                 [&](const Point& s, const Point& e) { return atY(s, e, box.y1); });
    return n >= 3 ? shoelace(p, n) : 0.0f;
}

} // namespace

double triangleCoverage(const TrianglesCommand& command, const Mat4& projection, const PixelBox& viewport,
                        const PixelBox& box)
{
    const int vertexCount = command.getVertexCount();
    const int indexCount = command.getIndexCount();
    const V3F_C4B_T2F* vertices = command.getVertices();
    const unsigned short* indices = command.getIndices();
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return 0.0;

    const Mat4 toClip = projection * command.getModelView();
    const float* m = toClip.m;
    const float halfWidth = (viewport.x1 - viewport.x0) * 0.5f;
    const float halfHeight = (viewport.y1 - viewport.y0) * 0.5f;
    // Window positions of the corners; w <= 0 marks a corner behind the eye.
    thread_local std::vector<Point> window;
    thread_local std::vector<bool> behind;
    // The arrays are reused between calls, and resize keeps old values. A corner behind the eye
    // therefore holds a stale position, and `behind` has to be checked before `window` is read.
    window.resize(static_cast<size_t>(vertexCount));
    behind.assign(static_cast<size_t>(vertexCount), false);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex3F& v = vertices[i].vertices;
        const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
        if (w <= 0.0f) {
            behind[static_cast<size_t>(i)] = true;
            continue;
        }
        const float x = (m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12]) / w;
        const float y = (m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13]) / w;
        // Maps -1..1 onto the viewport: with x0 = 0 and x1 = 800, x = 0.5 lands at 1.5 * 400 =
        // 600.
        window[static_cast<size_t>(i)] = {viewport.x0 + (x + 1.0f) * halfWidth, viewport.y0 + (y + 1.0f) * halfHeight};
    }

    double total = 0.0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const unsigned short a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // An index beyond the vertices would read past both arrays, so its triangle is skipped.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        if (behind[a] || behind[b] || behind[c]) continue;
        total += clippedArea(window[a], window[b], window[c], box);
    }
    return total;
}

} // namespace ember
