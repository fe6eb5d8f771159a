// Signed distance maps of glyph bitmaps for distance-field labels: the
// anti-aliased Euclidean distance transform (Gustavson and Strand), run
// outside and inside the glyph, encoded in 8 bits with the edge at 128.
#pragma once

#include <cstdint>
#include <vector>

namespace ember {

// Margin of the map on every side of the glyph, in pixels.
inline constexpr int kDistanceSpread = 3;

// A (w + 6) x (h + 6) map of a w x h coverage bitmap.
std::vector<std::uint8_t> makeDistanceMap(const std::uint8_t* bitmap, int width, int height);

namespace distance_field {

void computeGradient(const double* image, int width, int height, double* gx, double* gy);
double edgeDistance(double gx, double gy, double a);
void distanceTransform(const double* image, const double* gx, const double* gy, int width, int height,
                       std::int16_t* distX, std::int16_t* distY, double* distance);

} // namespace distance_field
} // namespace ember
