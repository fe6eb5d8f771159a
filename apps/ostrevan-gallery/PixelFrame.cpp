/*
 * Cuts and joins pixel rectangles, and turns frame bytes into colours, luminances and contrast
 * ratios. Reading a pixel scales its bytes from 0-255 to 0-1, the range the blending and luminance
 * formulas work in. The area queries first cut their rectangle to the frame through the
 * intersection, while the single-pixel reads index the bytes directly and leave the bounds to the
 * caller.
 */
#include "PixelFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

PixelRect intersection(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(rectRight(a), rectRight(b)), y1 = std::min(rectBottom(a), rectBottom(b));
    // Rectangles that only touch count as empty: spans 0-10 and 10-20 give x0 = x1 = 10. Returning
    // zero sizes keeps width and height from going negative.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect unionOf(const PixelRect& a, const PixelRect& b)
{
    // An empty rectangle must not pull the union towards its position, so a union can be built up
    // from an empty start.
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(rectRight(a), rectRight(b)) - x0, std::max(rectBottom(a), rectBottom(b)) - y0};
}

bool liesWithin(const PixelRect& inner, const PixelRect& outer, int slack)
{
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           rectRight(inner) <= rectRight(outer) + slack && rectBottom(inner) <= rectBottom(outer) + slack;
}

std::string describe(const PixelRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

std::string Rgb::hex() const
{
    // Clamping keeps each channel to two hex digits, so the text fits its eight bytes with the
    // terminator; 0.5 becomes 128, "80".
    auto channel = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(r), channel(g), channel(b));
    return text;
}

Rgb blend(const Rgb& over, const Rgb& under, double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    return {over.r * alpha + under.r * (1 - alpha), over.g * alpha + under.g * (1 - alpha),
            over.b * alpha + under.b * (1 - alpha)};
}

double relativeLuminance(const Rgb& colour)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(const Rgb& a, const Rgb& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking the lighter one as numerator makes the argument order irrelevant; white on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb PixelFrame::at(int x, int y) const
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i] / 255.0, rgba[i + 1] / 255.0, rgba[i + 2] / 255.0};
}

int PixelFrame::distance(const PixelFrame& other, int x, int y) const
{
    // The same index serves both frames, so they must have equal width and both contain the pixel.
    // Alpha is not compared.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(rgba[i + c] - other.rgba[i + c]));
    return most;
}

Rgb PixelFrame::median(const PixelRect& area) const
{
    const PixelRect inside = intersection(area, {0, 0, width, height});
    if (isEmpty(inside)) return {};
    std::vector<std::uint8_t> channels[3];
    for (int y = inside.y; y < rectBottom(inside); ++y) {
        for (int x = inside.x; x < rectRight(inside); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) channels[c].push_back(rgba[i + c]);
        }
    }
    double result[3];
    for (int c = 0; c < 3; ++c) {
        // With an even count this is the upper middle: of four values, the third smallest.
        // Channels are ranked separately, so the result may be a colour no pixel has.
        auto middle = channels[c].begin() + static_cast<std::ptrdiff_t>(channels[c].size() / 2);
        std::nth_element(channels[c].begin(), middle, channels[c].end());
        result[c] = *middle / 255.0;
    }
    return {result[0], result[1], result[2]};
}

std::vector<double> PixelFrame::luminances(const PixelRect& area) const
{
    std::vector<double> values;
    const PixelRect inside = intersection(area, {0, 0, width, height});
    for (int y = inside.y; y < rectBottom(inside); ++y)
        for (int x = inside.x; x < rectRight(inside); ++x) values.push_back(relativeLuminance(at(x, y)));
    return values;
}
