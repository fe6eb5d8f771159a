/*
 * Turns the edges of the neighbouring controls into the banner's rectangle, its centre height
 * clamped between two limits.
 */
#include "game/battle/screen/BannerBand.h"

#include <algorithm>

namespace {

// Room kept between the band and what it keeps clear of.
constexpr float kBandGap = 8.0f;
constexpr float kBandRiseOverCentre = 100.0f;

} // namespace

ember::Rect bannerBand(const BannerBandInput& input)
{
    const float left = input.unitPanelRight + kBandGap;
    const float right = std::max(left, input.buttonsLeft - kBandGap);
    const float half = kBannerBandHeight / 2;
    const float lowest = input.situationBarTop + kBandGap + half;
    // std::clamp needs highest not below lowest; where the bars leave too little room, both are
    // equal and the band sits at lowest.
    const float highest = std::max(lowest, input.topBarsBottom - kBandGap - half);
    const float middle = std::clamp(input.visible.height / 2 + kBandRiseOverCentre, lowest, highest);
    return {left, middle - half, right - left, kBannerBandHeight};
}
