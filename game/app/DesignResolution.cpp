#include "game/app/DesignResolution.h"

#include <cmath>

ember::Size designResolutionFor(const ember::Size& frameSize)
{
    const float width = frameSize.width;
    const float height = frameSize.height;
    if (!(width > 0.0f && height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) {
        return ember::Size(960.0f, 640.0f);
    }
    const float ratio = width / height;
    if (height <= 640.0f && ratio <= 1.5f) return ember::Size(960.0f, 640.0f);
    const bool tallMultiple = static_cast<long long>(height) % 768 == 0;
    const float designHeight = ratio <= 1.4f && tallMultiple ? 768.0f : 640.0f;
    return ember::Size(ratio * designHeight, designHeight);
}
