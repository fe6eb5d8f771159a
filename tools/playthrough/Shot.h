// Screenshots: RGB images, the check that a shot draws something, and PNG
// files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace playthrough {

struct Image
{
    int width = 0;
    int height = 0;
    // Rows from the top, three bytes a pixel.
    std::vector<uint8_t> rgb;

    bool empty() const { return width <= 0 || height <= 0; }
    // The part inside the rectangle (clipped to the image).
    Image crop(int x, int y, int cropWidth, int cropHeight) const;
};

// What a shot must show to count as drawn.
struct DrawThresholds
{
    // Distinct colours at least.
    size_t minColours = 16;
    // Share of pixels not of the most common colour, at least.
    double minOffDominant = 0.02;
    // Share of pixels that differ from the previous shot (by more than a
    // few steps in a channel, so that dithering does not count), at least.
    double minChanged = 0.002;
};

struct DrawReport
{
    bool draws = false;
    // Why not, when it does not.
    std::string reason;
    size_t colours = 0;
    double offDominant = 0.0;
    // 1 without a previous shot of the same size.
    double changed = 1.0;

    std::string describe() const;
};

// The share of pixels that differ between two pictures by more than a few
// steps in a channel (so that dithering does not count); 1 when their sizes
// differ.
double changedShare(const Image& one, const Image& other);

// `previous` may be null (the first shot).
DrawReport checkDraws(const Image& shot, const Image* previous, const DrawThresholds& thresholds);

// False with the reason in `error`.
bool writePng(const Image& image, const std::string& path, std::string& error);

} // namespace playthrough
