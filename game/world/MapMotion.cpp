#include "game/world/MapMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// The spring pulls with five times the distance per second.
constexpr float kSpringRate = 5.0f;
// The glide loses five times its velocity per second.
constexpr float kGlideDecayRate = 5.0f;

// The share of a distance a rate per second covers in one frame; never more
// than the whole, so a long frame does not fling the map past its rest.
float frameShare(float rate, float dt)
{
    return std::clamp(rate * dt, 0.0f, 1.0f);
}

// The spring's pull on one axis: toward the nearest resting bound when the
// map lies outside its rest range; false when it lies within it.
bool springPull(float position, float extent, float view, float dt, float* pull)
{
    // A map larger than the screen rests between view - extent and 0; a
    // smaller one between 0 and view - extent.
    const float low = std::min(0.0f, view - extent);
    const float high = std::max(0.0f, view - extent);
    if (position > high) {
        *pull = -frameShare(kSpringRate, dt) * (position - high);
        return true;
    }
    if (position < low) {
        *pull = -frameShare(kSpringRate, dt) * (position - low);
        return true;
    }
    *pull = 0.0f;
    return false;
}

} // namespace

float dragFactor(float position, float extent, float view)
{
    if (view <= 0.0f) return 0.0f;
    float factor = 1.0f;
    if (position > 0.0f) {
        factor = 1.0f - std::min(position / view, 1.0f);
    } else if (position < 0.0f) {
        factor = std::min((position + extent) / view, 1.0f);
    }
    // An edge beyond the far side of the screen holds the map still rather
    // than moving it against the finger.
    return std::max(factor, 0.0f);
}

float zoomMapScale(float scale, float steps)
{
    return std::clamp(scale + steps * kMapZoomStep, kMinMapScale, kMaxMapScale);
}

float pinchMapScale(float scale, float previousDistance, float distance)
{
    if (distance > previousDistance) return zoomMapScale(scale, 1.0f);
    if (distance < previousDistance) return zoomMapScale(scale, -1.0f);
    return scale;
}

GlideFrame glideMap(const ember::Vec2& position, const ember::Vec2& extent, const ember::Vec2& view,
                    const ember::Vec2& velocity, float dt)
{
    GlideFrame frame;
    frame.velocity = velocity;
    ember::Vec2 spring;
    if (springPull(position.x, extent.x, view.x, dt, &spring.x)) frame.velocity.x = 0.0f;
    if (springPull(position.y, extent.y, view.y, dt, &spring.y)) frame.velocity.y = 0.0f;
    frame.velocity -= frame.velocity * frameShare(kGlideDecayRate, dt);
    frame.step = spring - frame.velocity;
    frame.stopped = std::hypot(frame.step.x, frame.step.y) <= kGlideStopLength;
    return frame;
}
