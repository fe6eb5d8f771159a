// A picture of one colour as RGBA bytes, for fixtures that write pages and
// sheets. Filled by doubling copies: a pixel at a time costs seconds per
// megapixel in the sanitizer build, and many fixtures write such pages.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ember::test {

inline std::vector<std::uint8_t> solidPixels(int width, int height, std::uint8_t r, std::uint8_t g,
                                             std::uint8_t b, std::uint8_t a = 255)
{
    const std::size_t size
        = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
    std::vector<std::uint8_t> pixels(size);
    if (size == 0) return pixels;
    const std::uint8_t pixel[4] = {r, g, b, a};
    std::memcpy(pixels.data(), pixel, sizeof pixel);
    for (std::size_t filled = sizeof pixel; filled < size; filled *= 2)
        std::memcpy(pixels.data() + filled, pixels.data(), std::min(filled, size - filled));
    return pixels;
}

} // namespace ember::test
