#include "game/world/MaskMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Below half a level of an 8-bit alpha: what a vertex colour makes clear.
constexpr float kClearAlpha = 0.5f / 255.0f;

// A point of a ray: its distance from the centre and the mask's alpha there.
struct RayPoint
{
    float t = 0.0f;
    float alpha = 0.0f;
};

// Douglas-Peucker: the samples to keep so that joining them keeps within
// `tolerance` of every sample's alpha; the first and the last always.
std::vector<RayPoint> fewestPoints(const std::vector<RayPoint>& samples, float tolerance)
{
    std::vector<bool> kept(samples.size(), false);
    kept.front() = kept.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, samples.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const RayPoint& a = samples[first];
        const RayPoint& b = samples[last];
        float worst = tolerance;
        std::size_t split = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const float share = (samples[i].t - a.t) / (b.t - a.t);
            const float off = std::abs(a.alpha + (b.alpha - a.alpha) * share - samples[i].alpha);
            if (off > worst) {
                worst = off;
                split = i;
            }
        }
        if (split == first) continue;
        kept[split] = true;
        spans.push_back({first, split});
        spans.push_back({split, last});
    }
    std::vector<RayPoint> points;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (kept[i]) points.push_back(samples[i]);
    }
    return points;
}

// Points around the unit square's border, counter-clockwise from the
// bottom left corner, `perSide` a side (the corners among them).
std::vector<ember::Vec2> borderPoints(int perSide)
{
    const ember::Vec2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<ember::Vec2> points;
    for (int side = 0; side < 4; ++side) {
        const ember::Vec2 from = corners[side];
        const ember::Vec2 to = corners[(side + 1) % 4];
        for (int k = 0; k < perSide; ++k) points.push_back(from + (to - from) * (float(k) / float(perSide)));
    }
    return points;
}

float turn(const ember::Vec2& a, const ember::Vec2& b, const ember::Vec2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Adds the triangle unless it is clear or has no area.
void addTriangle(MaskMesh& mesh, unsigned short a, unsigned short b, unsigned short c)
{
    const MaskVertex& va = mesh.vertices[a];
    const MaskVertex& vb = mesh.vertices[b];
    const MaskVertex& vc = mesh.vertices[c];
    if (va.alpha < kClearAlpha && vb.alpha < kClearAlpha && vc.alpha < kClearAlpha) return;
    if (turn(va.point, vb.point, vc.point) <= 1e-9f) return;
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The mesh without the vertices no triangle uses.
MaskMesh compacted(const MaskMesh& mesh)
{
    std::vector<int> newIndex(mesh.vertices.size(), -1);
    MaskMesh out;
    for (unsigned short index : mesh.indices) {
        if (newIndex[index] < 0) {
            newIndex[index] = static_cast<int>(out.vertices.size());
            out.vertices.push_back(mesh.vertices[index]);
        }
        out.indices.push_back(static_cast<unsigned short>(newIndex[index]));
    }
    return out;
}

// A half-plane bounded by a line of constant x or y: the points whose
// coordinate lies at or above `at` (or at or below it).
struct AxisBound
{
    bool onX = true;
    float at = 0.0f;
    bool keepAbove = true;

    float side(const ember::Vec2& p) const
    {
        const float coordinate = onX ? p.x : p.y;
        return keepAbove ? coordinate - at : at - coordinate;
    }
};

// Where the segment from a to b crosses the bound's line, put exactly on
// it, so that pieces cut on either side of a line share their edge.
MaskVertex crossing(const MaskVertex& a, const MaskVertex& b, const AxisBound& bound)
{
    const float sa = bound.side(a.point), sb = bound.side(b.point);
    const float share = sa / (sa - sb);
    MaskVertex cut{a.point + (b.point - a.point) * share, a.alpha + (b.alpha - a.alpha) * share};
    (bound.onX ? cut.point.x : cut.point.y) = bound.at;
    return cut;
}

// Sutherland-Hodgman: the polygon's part within the bound.
std::vector<MaskVertex> keepInside(const std::vector<MaskVertex>& polygon, const AxisBound& bound)
{
    std::vector<MaskVertex> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const MaskVertex& from = polygon[i];
        const MaskVertex& to = polygon[(i + 1) % polygon.size()];
        const bool fromIn = bound.side(from.point) >= 0.0f, toIn = bound.side(to.point) >= 0.0f;
        if (fromIn) kept.push_back(from);
        if (fromIn != toIn) kept.push_back(crossing(from, to, bound));
    }
    return kept;
}

// The part of each triangle within every one of the bounds (a convex
// region), added to `out`.
void addClipped(MaskMesh& out, const MaskMesh& mesh, const std::vector<AxisBound>& bounds)
{
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::vector<MaskVertex> polygon{mesh.vertices[mesh.indices[i]], mesh.vertices[mesh.indices[i + 1]],
                                        mesh.vertices[mesh.indices[i + 2]]};
        for (const AxisBound& bound : bounds) {
            if (polygon.size() < 3) break;
            polygon = keepInside(polygon, bound);
        }
        if (polygon.size() < 3) continue;
        // A convex polygon: a fan from its first corner.
        const auto first = static_cast<unsigned short>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), polygon.begin(), polygon.end());
        for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
            addTriangle(out, first, static_cast<unsigned short>(first + k), static_cast<unsigned short>(first + k + 1));
        }
    }
}

} // namespace

MaskMesh radialMaskMesh(const MaskAlpha& alpha, int raysPerSide, float step, float tolerance)
{
    const ember::Vec2 centre(0.5f, 0.5f);
    const std::vector<ember::Vec2> ends = borderPoints(std::max(1, raysPerSide));
    MaskMesh mesh;
    // Each ray's vertices, from the centre out.
    std::vector<std::vector<std::pair<float, unsigned short>>> rays;
    for (const ember::Vec2& end : ends) {
        const ember::Vec2 along = end - centre;
        const float length = along.length();
        std::vector<RayPoint> samples;
        for (float t = 0.0f; t < length; t += step) {
            const ember::Vec2 at = centre + along * (t / length);
            samples.push_back({t, alpha(at.x, at.y)});
        }
        samples.push_back({length, alpha(end.x, end.y)});
        std::vector<std::pair<float, unsigned short>> ray;
        for (const RayPoint& point : fewestPoints(samples, tolerance)) {
            ray.emplace_back(point.t, static_cast<unsigned short>(mesh.vertices.size()));
            mesh.vertices.push_back({centre + along * (point.t / length), point.alpha});
        }
        rays.push_back(std::move(ray));
    }
    // The strip between each ray and the next counter-clockwise, zipped
    // outward by distance from the centre.
    for (std::size_t r = 0; r < rays.size(); ++r) {
        const auto& a = rays[r];
        const auto& b = rays[(r + 1) % rays.size()];
        std::size_t ia = 0, ib = 0;
        while (ia + 1 < a.size() || ib + 1 < b.size()) {
            const bool alongA = ib + 1 == b.size() || (ia + 1 < a.size() && a[ia + 1].first <= b[ib + 1].first);
            if (alongA) {
                addTriangle(mesh, a[ia].second, a[ia + 1].second, b[ib].second);
                ++ia;
            } else {
                addTriangle(mesh, a[ia].second, b[ib + 1].second, b[ib].second);
                ++ib;
            }
        }
    }
    return compacted(mesh);
}

MaskMesh transformedMesh(const MaskMesh& mesh, const ember::AffineTransform& transform)
{
    MaskMesh moved = mesh;
    for (MaskVertex& vertex : moved.vertices) vertex.point = ember::PointApplyAffineTransform(vertex.point, transform);
    // A mirroring transform turns the triangles over: turn them back.
    if (transform.a * transform.d - transform.b * transform.c < 0.0f) {
        for (std::size_t i = 0; i + 2 < moved.indices.size(); i += 3) std::swap(moved.indices[i + 1], moved.indices[i + 2]);
    }
    return moved;
}

MaskMesh clippedMesh(const MaskMesh& mesh, const ember::Rect& rect)
{
    MaskMesh out;
    addClipped(out, mesh,
               {{true, rect.getMinX(), true}, {true, rect.getMaxX(), false}, {false, rect.getMinY(), true},
                {false, rect.getMaxY(), false}});
    return compacted(out);
}

MaskMesh clippedMeshOutside(const MaskMesh& mesh, const ember::Rect& rect)
{
    const AxisBound leftOfIt{true, rect.getMinX(), false}, rightOfIt{true, rect.getMaxX(), true};
    const AxisBound fromItsLeft{true, rect.getMinX(), true}, toItsRight{true, rect.getMaxX(), false};
    MaskMesh out;
    // Four pieces that do not overlap: the sides whole, then above and
    // below between them.
    addClipped(out, mesh, {leftOfIt});
    addClipped(out, mesh, {rightOfIt});
    addClipped(out, mesh, {fromItsLeft, toItsRight, {false, rect.getMinY(), false}});
    addClipped(out, mesh, {fromItsLeft, toItsRight, {false, rect.getMaxY(), true}});
    return compacted(out);
}
