#include "game/app/DesignResolution.h"

#include <cmath>

namespace {

const ember::Size kBaseDesign(960.0f, 640.0f);

// At least 4:3 wide, compared exactly: 2224 x 1668 is 4:3 to the pixel.
bool atLeastFourThirds(float width, float height)
{
    return static_cast<double>(width) * 3.0 >= static_cast<double>(height) * 4.0;
}

} // namespace

ember::Size designResolutionFor(const ember::Size& frameSize)
{
    const float width = frameSize.width;
    float height = frameSize.height;
    if (!(width > 0.0f && height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) return kBaseDesign;
    // The widest 4:3 band of a narrower frame chooses: the frame shows it
    // whole, with bars above and below, at the size a 4:3 window of that
    // width would have it.
    if (!atLeastFourThirds(width, height)) height = width * 3.0f / 4.0f;
    const float ratio = width / height;
    if (height <= 640.0f && ratio <= 1.5f) return kBaseDesign;
    const bool tallMultiple = static_cast<long long>(height) % 768 == 0;
    const float designHeight = ratio <= 1.4f && tallMultiple ? 768.0f : 640.0f;
    return ember::Size(ratio * designHeight, designHeight);
}
