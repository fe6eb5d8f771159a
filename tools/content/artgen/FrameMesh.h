// Meshes that follow a frame's visible pixels, so that drawing it fills only
// what can show rather than its whole rectangle: a fan of triangles around a
// centre (stars, discs, blobs) or a strip between two outlines (rings),
// clipped to the frame. Every point a linearly filtered sample can take
// from a pixel of non-zero alpha lies inside; only fully transparent pixels
// are left out, so the picture drawn is the rectangle's.
#pragma once

#include <vector>

#include "Canvas.h"
#include "Sheet.h"

namespace artgen {

struct FrameMesh
{
    // Points in page pixels (x right, y down), two numbers each.
    std::vector<double> points;
    // Three point indices a triangle.
    std::vector<int> triangles;
    // What the triangles' boxes hold beyond twice their area, in pixels.
    double slivers = 0;

    bool empty() const { return triangles.empty(); }
    // The area the triangles cover, in pixels.
    double area() const;
};

// What a software rasteriser (llvmpipe, two threads) spends on a triangle of
// its own, in pixels it could have filled instead, and on each pixel of a
// triangle's box beyond twice its area (blocks half covered by slivers).
// Measured: 100 sprites of 116 pixels drawn as quads, as a star of 14 fat
// triangles over a third of the area (0.65 of the time) and as the same
// star cut into 16 slivers from its centre (no faster than the quads).
inline constexpr double kTriangleCostPixels = 300.0;
inline constexpr double kSliverCost = 0.45;

// The mesh for the frame `rect` of the page, drawn at about `scale` times
// its size, or an empty one when its rectangle draws cheaper. Its points lie
// on whole pixels (sheets give whole numbers): each was moved outwards from
// where the cut put it, and the mesh still holds all the cut held.
FrameMesh tightMesh(const Canvas& page, const TrimBox& rect, double scale = 1.0);

} // namespace artgen
