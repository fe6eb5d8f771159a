// The mesh that stands in for a fading mask: over a vignette (clear within
// a circle, opaque toward the corners) it covers the square but the clear
// middle, once, with its alpha; cut to a rectangle it keeps the same alpha
// inside and nothing outside, and cut around it the rest; moved by a mirroring transform its triangles
// still turn counter-clockwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/world/MaskMesh.h"

namespace {

using ember::Vec2;

constexpr float kInner = 0.3f;
constexpr float kOuter = 0.72f;
constexpr float kLevel = 1.0f / 255.0f;

float vignette(float u, float v)
{
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    return std::clamp((d - kInner) / (kOuter - kInner), 0.0f, 1.0f);
}

float signedArea(const Vec2& a, const Vec2& b, const Vec2& c)
{
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// The alpha the mesh gives a point and how many of its triangles hold it.
struct Hit
{
    int triangles = 0;
    float alpha = 0;
};

Hit hit(const MaskMesh& mesh, const Vec2& p)
{
    Hit found;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MaskVertex& a = mesh.vertices[mesh.indices[i]];
        const MaskVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MaskVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const float whole = signedArea(a.point, b.point, c.point);
        const float wa = signedArea(p, b.point, c.point) / whole;
        const float wb = signedArea(a.point, p, c.point) / whole;
        const float wc = 1 - wa - wb;
        if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
        ++found.triangles;
        found.alpha = wa * a.alpha + wb * b.alpha + wc * c.alpha;
    }
    return found;
}

float area(const MaskMesh& mesh)
{
    float total = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        total += signedArea(mesh.vertices[mesh.indices[i]].point, mesh.vertices[mesh.indices[i + 1]].point,
                            mesh.vertices[mesh.indices[i + 2]].point);
    }
    return total;
}

// Points of a grid over the square, off the rays' lines.
std::vector<Vec2> grid()
{
    std::vector<Vec2> points;
    for (int i = 0; i < 47; ++i) {
        for (int j = 0; j < 47; ++j) points.emplace_back((i + 0.37f) / 47, (j + 0.61f) / 47);
    }
    return points;
}

MaskMesh vignetteMesh()
{
    return radialMaskMesh(vignette, 16, 0.5f / 512, 0.5f * kLevel);
}

TEST(MaskMeshTest, CoversTheMaskOnceWithItsAlphaLeavingTheClearMiddleOut)
{
    const MaskMesh mesh = vignetteMesh();
    ASSERT_FALSE(mesh.empty());
    // A few points a ray: far fewer triangles than a grid as fine would need.
    EXPECT_LT(mesh.indices.size() / 3, 400u);
    for (const Vec2& p : grid()) {
        const Hit found = hit(mesh, p);
        const float expected = vignette(p.x, p.y);
        if (expected > kLevel) {
            EXPECT_EQ(found.triangles, 1) << p.x << ", " << p.y;
            EXPECT_NEAR(found.alpha, expected, 1.5f * kLevel) << p.x << ", " << p.y;
        } else if (std::hypot(p.x - 0.5f, p.y - 0.5f) < kInner - 0.02f) {
            EXPECT_EQ(found.triangles, 0) << "the clear middle, at " << p.x << ", " << p.y;
        }
    }
    // The square less the clear circle.
    EXPECT_NEAR(area(mesh), 1.0f - float(M_PI) * kInner * kInner, 0.01f);
}

TEST(MaskMeshTest, CutToARectangleKeepsTheAlphaInsideAndNothingOutside)
{
    const MaskMesh mesh = vignetteMesh();
    const ember::Rect rect(0.55f, -0.2f, 0.7f, 0.9f);
    const MaskMesh cut = clippedMesh(mesh, rect);
    ASSERT_FALSE(cut.empty());
    for (const MaskVertex& vertex : cut.vertices) {
        EXPECT_GE(vertex.point.x, rect.getMinX() - 1e-5f);
        EXPECT_LE(vertex.point.x, rect.getMaxX() + 1e-5f);
        EXPECT_GE(vertex.point.y, rect.getMinY() - 1e-5f);
        EXPECT_LE(vertex.point.y, rect.getMaxY() + 1e-5f);
    }
    for (const Vec2& p : grid()) {
        const Hit whole = hit(mesh, p);
        const Hit kept = hit(cut, p);
        if (!rect.containsPoint(p)) {
            EXPECT_EQ(kept.triangles, 0) << p.x << ", " << p.y;
            continue;
        }
        EXPECT_EQ(kept.triangles, whole.triangles) << p.x << ", " << p.y;
        if (kept.triangles > 0) {
            EXPECT_NEAR(kept.alpha, whole.alpha, 1e-4f) << p.x << ", " << p.y;
        }
    }
    EXPECT_TRUE(clippedMesh(mesh, ember::Rect(2, 2, 1, 1)).empty()) << "a rectangle beside the mesh keeps nothing";
}

// What lies beyond a picture is darkened by the part outside it: with the
// part inside, every point of the mask once, with its alpha, for a
// rectangle across the mask's edge, one inside it and one beside it.
TEST(MaskMeshTest, CutAroundARectangleTheTwoPartsHoldTheWholeOnce)
{
    const MaskMesh mesh = vignetteMesh();
    for (const ember::Rect& rect :
         {ember::Rect(0.55f, -0.2f, 0.7f, 0.9f), ember::Rect(0.2f, 0.15f, 0.5f, 0.6f), ember::Rect(2, 2, 1, 1)}) {
        const MaskMesh inside = clippedMesh(mesh, rect);
        const MaskMesh outside = clippedMeshOutside(mesh, rect);
        for (const Vec2& p : grid()) {
            const Hit whole = hit(mesh, p);
            const Hit in = hit(inside, p);
            const Hit out = hit(outside, p);
            if (rect.containsPoint(p)) {
                EXPECT_EQ(out.triangles, 0) << p.x << ", " << p.y;
            }
            EXPECT_EQ(in.triangles + out.triangles, whole.triangles) << p.x << ", " << p.y;
            if (out.triangles > 0) {
                EXPECT_NEAR(out.alpha, whole.alpha, 1e-4f) << p.x << ", " << p.y;
            }
        }
        EXPECT_NEAR(area(inside) + area(outside), area(mesh), 1e-4f);
        // The parts meet on the rectangle's edges exactly, leaving no seam.
        for (const MaskVertex& vertex : outside.vertices) {
            const bool within = vertex.point.x > rect.getMinX() && vertex.point.x < rect.getMaxX() &&
                                vertex.point.y > rect.getMinY() && vertex.point.y < rect.getMaxY();
            EXPECT_FALSE(within) << vertex.point.x << ", " << vertex.point.y;
        }
    }
}

TEST(MaskMeshTest, MovedItsTrianglesStillTurnCounterClockwise)
{
    const MaskMesh mesh = vignetteMesh();
    // Onto a screen of 960 x 640, and the same mirrored top to bottom.
    for (const ember::AffineTransform& transform :
         {ember::AffineTransform{960, 0, 0, 640, 0, 0}, ember::AffineTransform{960, 0, 0, -640, 0, 640}}) {
        const MaskMesh moved = transformedMesh(mesh, transform);
        for (std::size_t i = 0; i + 2 < moved.indices.size(); i += 3) {
            EXPECT_GT(signedArea(moved.vertices[moved.indices[i]].point, moved.vertices[moved.indices[i + 1]].point,
                                 moved.vertices[moved.indices[i + 2]].point),
                      0.0f);
        }
        EXPECT_NEAR(area(moved), area(mesh) * 960 * 640, 1.0f);
    }
}

} // namespace
