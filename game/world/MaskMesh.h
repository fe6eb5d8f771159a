// The triangles through which a picture shows over what lies below it as a
// fading mask lets it: where the mask's alpha is a, the picture covers the
// rest with weight a. Vertices carry the alpha, so one pass with plain
// blending draws what a mask pass and a picture pass blended by the
// destination's alpha drew, and nothing is drawn where the mask keeps the
// picture out.
#pragma once

#include <functional>
#include <vector>

#include "ember/math/AffineTransform.h"
#include "ember/math/Geometry.h"

struct MaskVertex
{
    ember::Vec2 point;
    float alpha = 0.0f; // 0 to 1
};

struct MaskMesh
{
    std::vector<MaskVertex> vertices;
    std::vector<unsigned short> indices; // three a triangle, counter-clockwise

    bool empty() const { return indices.empty(); }
};

// A mask's alpha, 0 to 1, at a point of the unit square ((0, 0) the bottom
// left corner).
using MaskAlpha = std::function<float(float u, float v)>;

// The mesh of a mask whose alpha changes along rays from the square's
// centre (a vignette), in the unit square: rays to `raysPerSide` points on
// each side, on each ray the fewest points whose straight joins keep within
// `tolerance` of the alpha sampled every `step` along it, and the triangles
// between neighbouring rays, less those whose corners are all clear.
MaskMesh radialMaskMesh(const MaskAlpha& alpha, int raysPerSide, float step, float tolerance);

// The mesh with every point moved by `transform`.
MaskMesh transformedMesh(const MaskMesh& mesh, const ember::AffineTransform& transform);

// The part of each triangle inside `rect` (an affine transform keeps a
// triangle's alpha linear, so the cut points carry theirs along the edges
// they cut).
MaskMesh clippedMesh(const MaskMesh& mesh, const ember::Rect& rect);

// The part of each triangle outside `rect`: together with `clippedMesh`
// of the same rectangle, the whole mesh once, the two meeting on the
// rectangle's edges at the same points.
MaskMesh clippedMeshOutside(const MaskMesh& mesh, const ember::Rect& rect);
