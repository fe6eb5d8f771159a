// How many window pixels a triangles command covers: the area the
// rasteriser shades for it, within the viewport and scissor box. Overlaps
// inside one command count as often as they are drawn, which is what the
// rasteriser pays for. The renderer adds these up when asked to (see
// Renderer::setCountsCoverage); the per-frame figure is the overdraw.
#pragma once

#include "ember/math/Mat4.h"

namespace ember {

class TrianglesCommand;

// A rectangle of window pixels, edges x0 < x1, y0 < y1.
struct PixelBox
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// Pixels of the command's triangles, moved by its model-view and then by
// `projection`, inside `box` (the viewport, cut to the scissor box). A
// triangle with a corner behind the eye counts as nothing.
double triangleCoverage(const TrianglesCommand& command, const Mat4& projection, const PixelBox& viewport,
                        const PixelBox& box);

} // namespace ember
