// A drawn frame and the arithmetic the checks do on it: rectangles in
// window pixels, colours, their relative luminance and the contrast ratio
// between two of them (as the web's accessibility guidelines define them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ember/ui/UiInspector.h"

using ember::ui::inspector::PixelRect;

// Rectangles: origin top left, y growing down, as the inspector gives them.
inline int rectRight(const PixelRect& r) { return r.x + r.width; }
inline int rectBottom(const PixelRect& r) { return r.y + r.height; }
inline bool isEmpty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }
PixelRect intersection(const PixelRect& a, const PixelRect& b);
PixelRect unionOf(const PixelRect& a, const PixelRect& b);
// `inner` lies within `outer`, allowing `slack` pixels on each side.
bool liesWithin(const PixelRect& inner, const PixelRect& outer, int slack = 0);
// "x,y wxh".
std::string describe(const PixelRect& r);

struct Rgb
{
    double r = 0, g = 0, b = 0;

    // "#rrggbb".
    std::string hex() const;
};

// `over` with opacity `alpha` (0 to 1) laid on `under`.
Rgb blend(const Rgb& over, const Rgb& under, double alpha);
double relativeLuminance(const Rgb& colour);
// From 1 (the same luminance) to 21 (black on white).
double contrastRatio(const Rgb& a, const Rgb& b);

// RGBA bytes, rows from the top down.
struct PixelFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const;
    // The largest step between the pixel and the other frame's in any
    // channel (0 to 255).
    int distance(const PixelFrame& other, int x, int y) const;
    // The pixel differs from the other frame's by more than `threshold` in
    // some channel.
    bool differs(const PixelFrame& other, int x, int y, int threshold) const
    {
        return distance(other, x, y) > threshold;
    }
    // Each channel's median over the rectangle (cut to the frame); black
    // when nothing of it is in the frame.
    Rgb median(const PixelRect& area) const;
    // The frame's relative luminance at every pixel of the rectangle.
    std::vector<double> luminances(const PixelRect& area) const;
};
