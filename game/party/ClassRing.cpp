#include "game/party/ClassRing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The ring's front and back, from the window's middle.
constexpr float kRingFrontDrop = 63.0f;
constexpr float kRingBackRise = 206.0f;
// The front class's neighbours stand this far to its sides, their bases
// clear of the arrows.
constexpr float kRingFrontSide = 192.0f;
// The ring's reach to either side where the window has room for it, and
// the most a wide window spreads it.
constexpr float kRingDrawnHalfWidth = 400.0f;
constexpr float kRingMostHalfWidth = 460.0f;
constexpr float kRingEdgeMargin = 8.0f;
// How large a unit at the ring's back is drawn beside one in front.
constexpr float kRingBackScale = 0.8f;
// Room kept between a box inside the ring and the units around it.
constexpr float kRingInsideGap = 4.0f;
// Steps along the ring's right half when spacing its places.
constexpr int kRingArcSteps = 256;
// The places of one side, from the front's neighbour up to the top.
constexpr int kRingSidePlaces = (kRingPlaces - 1) / 2;

} // namespace

ember::Rect ringUnitBox(const ember::Vec2& feet, float scale)
{
    return ember::Rect(feet.x - kRingUnitReach * scale, feet.y - kRingUnitBelowFeet * scale, 2 * kRingUnitReach * scale,
                       (kRingUnitBelowFeet + kRingUnitHeight) * scale);
}

ClassRingLayout layClassRing(const ember::Size& window, float panelRight)
{
    ClassRingLayout ring;
    const float w = window.width;
    ring.centre = ember::Vec2(w / 2, window.height / 2);
    const float left = panelRight + kRingEdgeMargin + kRingUnitReach;
    const float right = w - kRingEdgeMargin - kRingUnitReach;
    const float atMiddle = std::min(w / 2 - left, right - w / 2);
    if (atMiddle >= kRingDrawnHalfWidth) {
        ring.halfWidth = std::min(atMiddle, kRingMostHalfWidth);
    } else {
        ring.centre.x = (left + right) / 2;
        ring.halfWidth = std::min(kRingDrawnHalfWidth, (right - left) / 2);
    }
    // However small the window, the front's neighbours stay inside the ring.
    ring.halfWidth = std::max(ring.halfWidth, kRingFrontSide + kRingUnitHalfWidth);

    const float a = ring.halfWidth;
    const float b = (kRingFrontDrop + kRingBackRise) / 2;
    const ember::Vec2 middle(ring.centre.x, ring.centre.y + (kRingBackRise - kRingFrontDrop) / 2);
    const auto onRing = [&](float angle) { return middle + ember::Vec2(a * std::cos(angle), b * std::sin(angle)); };
    const float frontY = middle.y - b;
    const auto scaleAt = [&](float y) { return 1.0f + (kRingBackScale - 1.0f) * (y - frontY) / (2 * b); };

    // The right half from the front's neighbour to the top, its length
    // counted in units' widths across and units' heights up and down, as
    // large as the units are drawn there.
    const float first = -std::acos(kRingFrontSide / a);
    const float last = static_cast<float>(M_PI) / 2;
    const float unitWidth = 2 * kRingUnitHalfWidth;
    const float unitHeight = kRingUnitBelowFeet + kRingUnitHeight;
    std::vector<float> angles(kRingArcSteps + 1);
    std::vector<float> lengths(kRingArcSteps + 1, 0.0f);
    for (int i = 0; i <= kRingArcSteps; ++i) {
        angles[i] = first + (last - first) * static_cast<float>(i) / kRingArcSteps;
        if (i == 0) continue;
        const ember::Vec2 from = onRing(angles[i - 1]);
        const ember::Vec2 step = onRing(angles[i]) - from;
        const float scale = scaleAt(from.y + step.y / 2);
        lengths[i] = lengths[i - 1] + std::hypot(step.x / unitWidth, step.y / unitHeight) / scale;
    }
    // The side's last place half a step short of the top: the step across
    // the top to its mirror is as long as the others.
    const float spacing = lengths.back() / (kRingSidePlaces - 0.5f);
    int segment = 0;
    ring.places[0] = ember::Vec2(ring.centre.x, ring.centre.y - kRingFrontDrop);
    for (int k = 0; k < kRingSidePlaces; ++k) {
        const float wanted = spacing * static_cast<float>(k);
        while (segment + 1 < kRingArcSteps && lengths[segment + 1] < wanted) ++segment;
        const float span = lengths[segment + 1] - lengths[segment];
        const float share = span > 0.0f ? std::clamp((wanted - lengths[segment]) / span, 0.0f, 1.0f) : 0.0f;
        const ember::Vec2 at = onRing(angles[segment] + (angles[segment + 1] - angles[segment]) * share);
        ring.places[static_cast<std::size_t>(1 + k)] = at;
        ring.places[static_cast<std::size_t>(kRingPlaces - 1 - k)] = ember::Vec2(2 * ring.centre.x - at.x, at.y);
    }
    for (std::size_t i = 0; i < ring.places.size(); ++i) ring.scales[i] = i == 0 ? 1.0f : scaleAt(ring.places[i].y);
    return ring;
}

ember::Rect ringInside(const ClassRingLayout& ring, const ember::Size& size)
{
    const float lowest = ring.places[0].y + kRingUnitHeight + kRingInsideGap;
    const float highest = ring.centre.y + kRingBackRise;
    const auto clear = [&](const ember::Rect& box) {
        for (int i = 1; i < kRingPlaces; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const ember::Rect unit = ringUnitBox(ring.places[at], ring.scales[at]);
            const ember::Rect kept(unit.origin - ember::Vec2(kRingInsideGap, kRingInsideGap),
                                   unit.size + ember::Size(2 * kRingInsideGap, 2 * kRingInsideGap));
            if (kept.intersectsRect(box)) return false;
        }
        return true;
    };
    // The largest scale that fits, in the middle of the heights where it does.
    constexpr float kSmallest = 0.5f;
    constexpr float kScaleStep = 0.02f;
    constexpr float kRise = 2.0f;
    for (float scale = 1.0f; scale >= kSmallest; scale -= kScaleStep) {
        const ember::Size scaled(size.width * scale, size.height * scale);
        float low = -1.0f;
        float high = -1.0f;
        for (float bottom = lowest; bottom + scaled.height <= highest; bottom += kRise) {
            if (!clear(ember::Rect(ring.centre.x - scaled.width / 2, bottom, scaled.width, scaled.height))) continue;
            if (low < 0.0f) low = bottom;
            high = bottom;
        }
        if (low < 0.0f) continue;
        const auto at = [&](float bottom) {
            return ember::Rect(ring.centre.x - scaled.width / 2, bottom, scaled.width, scaled.height);
        };
        const float middle = low + kRise * std::floor((high - low) / (2 * kRise));
        return clear(at(middle)) ? at(middle) : at(low);
    }
    const ember::Size least(size.width * kSmallest, size.height * kSmallest);
    return ember::Rect(ring.centre.x - least.width / 2, lowest, least.width, least.height);
}
