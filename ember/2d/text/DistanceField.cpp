/*
 * Turns an 8-bit glyph bitmap into a byte map of distances to the glyph's edge. The coverage is
 * copied into a padded image of doubles, its gradient is taken and the distance transform runs on
 * both; then the image is inverted and the two steps are repeated. The first run measures how far
 * a pixel lies outside the glyph, the second how far inside, and their difference becomes the
 * byte. The gradient has to be computed before each transform, which reads it to place the edge
 * within partly covered pixels.
 */
#include "ember/2d/text/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace ember {
namespace distance_field {

namespace {

constexpr double kUnknown = 1000000.0;

// Measures a pixel's distance to the edge pixel that its neighbour c already points at. (cx, cy)
// is the offset of c from that edge pixel, (dx, dy) the offset of the pixel under test. Two pixels
// to the right of an edge pixel with coverage 0.25, di is 2 and df is 0.5 - 0.25, which gives
// 2.25.
double candidateDistance(const double* image, const double* gx, const double* gy, int width, int c, int cx, int cy,
                         int dx, int dy)
{
    const int edge = c - cx - cy * width;
    const double a = std::clamp(image[edge], 0.0, 1.0);
    // A neighbour that no edge has reached still has offset (0, 0) and so names itself, with
    // coverage 0. The huge result keeps it from being accepted.
    if (a == 0.0) return kUnknown;
    const double di = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const double df = di == 0.0 ? edgeDistance(gx[edge], gy[edge], a) : edgeDistance(dx, dy, a);
    return di + df;
}

} // namespace

// Estimates the unit edge normal from the 3 x 3 neighbourhood. Only partly covered pixels get one;
// outermost pixels keep zero because their neighbourhood would reach outside the image.
void computeGradient(const double* image, int width, int height, double* gx, double* gy)
{
    constexpr double kSqrt2 = 1.4142136;
    std::fill(gx, gx + static_cast<size_t>(width) * height, 0.0);
    std::fill(gy, gy + static_cast<size_t>(width) * height, 0.0);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const int k = y * width + x;
            if (image[k] <= 0.0 || image[k] >= 1.0) continue;
            const double* I = image;
            gx[k] = -I[k - width - 1] - kSqrt2 * I[k - 1] - I[k + width - 1] + I[k - width + 1] + kSqrt2 * I[k + 1] +
                    I[k + width + 1];
            gy[k] = -I[k - width - 1] - kSqrt2 * I[k - width] - I[k - width + 1] + I[k + width - 1] +
                    kSqrt2 * I[k + width] + I[k + width + 1];
            const double length = gx[k] * gx[k] + gy[k] * gy[k];
            if (length > 0.0) {
                const double root = std::sqrt(length);
                gx[k] /= root;
                gy[k] /= root;
            }
        }
    }
}

// Signed distance from a pixel's centre to a straight edge with normal (gx, gy) that covers the
// fraction a of the pixel: positive below half coverage, negative above. Taking absolute values
// and swapping reduces every direction to gx >= gy > 0, so the sign of the gradient does not
// matter.
double edgeDistance(double gx, double gy, double a)
{
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    // Below a1 the covered part is a corner triangle, above 1 - a1 the uncovered part is one, and
    // between them the distance is linear in a. For a diagonal edge a1 is 0.5, and a = 0.125 gives
    // 0.707 - 0.354 = 0.354.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Spreads edge offsets from pixel to pixel until no distance improves. For a pixel i that has been
// reached, i - distX[i] - distY[i] * width is its edge pixel. Offsets are 16-bit, which bounds the
// usable image size.
void distanceTransform(const double* image, const double* gx, const double* gy, int width, int height,
                       std::int16_t* distX, std::int16_t* distY, double* distance)
{
    const int n = width * height;
    for (int i = 0; i < n; ++i) {
        distX[i] = 0;
        distY[i] = 0;
        if (image[i] <= 0.0) distance[i] = kUnknown;
        else if (image[i] < 1.0) distance[i] = edgeDistance(gx[i], gy[i], image[i]);
        else distance[i] = 0.0;
    }

    bool changed = true;
    // Offers the neighbour at `c` (step (sx, sy) from it to pixel i) as a
    // shorter path to the edge.
    auto test = [&](int i, int c, int sx, int sy) {
        const int cx = distX[c];
        const int cy = distY[c];
        const double candidate = candidateDistance(image, gx, gy, width, c, cx, cy, cx + sx, cy + sy);
        // The margin of 0.001 demands a real gain, so rounding noise cannot keep the outer loop
        // running.
        if (candidate < distance[i] - 0.001) {
            distX[i] = static_cast<std::int16_t>(cx + sx);
            distY[i] = static_cast<std::int16_t>(cy + sy);
            distance[i] = candidate;
            changed = true;
        }
    };

    // The downward sweep carries offsets from the row above and the upward sweep from the row
    // below; each row is also scanned both ways to carry them sideways. Pixels at distance 0 or
    // less are skipped, as they already lie on or within the edge.
    while (changed) {
        changed = false;
        for (int y = 1; y < height; ++y) {
            int i = y * width;
            if (distance[i] > 0.0) {
                test(i, i - width, 0, 1);
                if (width > 1) test(i, i - width + 1, -1, 1);
            }
            for (int x = 1; x < width - 1; ++x) {
                i = y * width + x;
                if (distance[i] <= 0.0) continue;
                test(i, i - 1, 1, 0);
                test(i, i - width - 1, 1, 1);
                test(i, i - width, 0, 1);
                test(i, i - width + 1, -1, 1);
            }
            if (width > 1) {
                i = y * width + width - 1;
                if (distance[i] > 0.0) {
                    test(i, i - 1, 1, 0);
                    test(i, i - width - 1, 1, 1);
                    test(i, i - width, 0, 1);
                }
            }
            for (int x = width - 2; x >= 0; --x) {
                i = y * width + x;
                if (distance[i] > 0.0) test(i, i + 1, -1, 0);
            }
        }
        for (int y = height - 2; y >= 0; --y) {
            int i = y * width + width - 1;
            if (distance[i] > 0.0) {
                test(i, i + width, 0, -1);
                if (width > 1) test(i, i + width - 1, 1, -1);
            }
            for (int x = width - 2; x > 0; --x) {
                i = y * width + x;
                if (distance[i] <= 0.0) continue;
                test(i, i + 1, -1, 0);
                test(i, i + width + 1, -1, -1);
                test(i, i + width, 0, -1);
                test(i, i + width - 1, 1, -1);
            }
            if (width > 1) {
                i = y * width;
                if (distance[i] > 0.0) {
                    test(i, i + 1, -1, 0);
                    test(i, i + width + 1, -1, -1);
                    test(i, i + width, 0, -1);
                }
            }
            for (int x = 1; x < width; ++x) {
                i = y * width + x;
                if (distance[i] > 0.0) test(i, i - 1, 1, 0);
            }
        }
    }
}

} // namespace distance_field

std::vector<std::uint8_t> makeDistanceMap(const std::uint8_t* bitmap, int width, int height)
{
    using namespace distance_field;
    const int outWidth = width + 2 * kDistanceSpread;
    const int outHeight = height + 2 * kDistanceSpread;
    const size_t n = static_cast<size_t>(outWidth) * outHeight;
    std::vector<double> image(n, 0.0), gx(n), gy(n), outside(n), inside(n);
    std::vector<std::int16_t> distX(n), distY(n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[static_cast<size_t>(y + kDistanceSpread) * outWidth + x + kDistanceSpread]
                = bitmap[static_cast<size_t>(y) * width + x] / 255.0;

    computeGradient(image.data(), outWidth, outHeight, gx.data(), gy.data());
    distanceTransform(image.data(), gx.data(), gy.data(), outWidth, outHeight, distX.data(), distY.data(),
                      outside.data());
    // Pixels more than half covered come out negative here. They count as 0, since the inverted
    // run supplies their depth.
    for (double& d : outside) d = std::max(d, 0.0);

    for (double& v : image) v = 1.0 - v;
    computeGradient(image.data(), outWidth, outHeight, gx.data(), gy.data());
    distanceTransform(image.data(), gx.data(), gy.data(), outWidth, outHeight, distX.data(), distY.data(),
                      inside.data());
    for (double& d : inside) d = std::max(d, 0.0);

    // One pixel of distance is 16 steps: 3 pixels outside gives 128 - 48 = 80, 3 pixels inside
    // gives 176. From 8 pixels outside the value stays at 0.
    std::vector<std::uint8_t> map(n);
    for (size_t i = 0; i < n; ++i)
        map[i] = static_cast<std::uint8_t>(std::clamp(128.0 - 16.0 * (outside[i] - inside[i]), 0.0, 255.0));
    return map;
}

} // namespace ember
