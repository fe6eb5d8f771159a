/*
 * Converts between byte and float colours and compares the two kinds. Conversion to bytes clamps
 * after scaling, while the byte-side comparison uses the unclamped value, so a channel of 2.0
 * converts to 255 yet does not equal it.
 */
#include "ember/math/Colors.h"

#include <cmath>

namespace ember {

namespace {

// channel × 255 truncated toward zero. Converting an out-of-range float to an
// integer is undefined, so it saturates instead (NaN gives 0).
long channelTimes255(float channel)
{
    const float v = std::trunc(channel * 255.0f);
    // NaN fails both range tests below, so it must be caught before the cast.
    if (std::isnan(v))
        return 0;
    if (v < -1e9f)
        return -1000000000L;
    if (v > 1e9f)
        return 1000000000L;
    return static_cast<long>(v);
}

std::uint8_t channelToByte(float channel)
{
    const long v = channelTimes255(channel);
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(channelToByte(color.r)), g(channelToByte(color.g)), b(channelToByte(color.b)) {}

Color4B::Color4B(const Color4F& color)
    : r(channelToByte(color.r)), g(channelToByte(color.g)), b(channelToByte(color.b)), a(channelToByte(color.a)) {}

bool Color4B::operator==(const Color4F& color) const
{
    return r == channelTimes255(color.r) && g == channelTimes255(color.g)
        && b == channelTimes255(color.b) && a == channelTimes255(color.a);
}

bool Color4F::operator==(const Color4B& color) const
{
    // Stricter than the byte-side comparison: float 0.5 equals no byte here, whereas Color4B's
    // operator matches it with 127.
    return r == color.r / 255.0f && g == color.g / 255.0f && b == color.b / 255.0f && a == color.a / 255.0f;
}

} // namespace ember
