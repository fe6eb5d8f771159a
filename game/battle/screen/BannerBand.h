// Where the wave banner runs: a band across the middle of the battle
// screen, right of the unit panel, left of the settings, pause and speed
// buttons, below the ether bar and the map-name banner and above the
// situation bar. The banner is drawn only inside it, so that it never
// crosses a control of the head-up display.
#pragma once

#include "ember/math/Geometry.h"

// The banner's height (its backdrop picture's).
inline constexpr float kBannerBandHeight = 110.0f;

struct BannerBandInput
{
    ember::Size visible;
    // The right edge of the unit panel's bars.
    float unitPanelRight = 0.0f;
    // The left edge of the column of buttons at the right.
    float buttonsLeft = 0.0f;
    // The top of the situation bar, and the bottom of the bars along the
    // top edge.
    float situationBarTop = 0.0f;
    float topBarsBottom = 0.0f;
};

// The band: as wide as the room between the panel and the buttons, its
// middle at the design's height (100 above the screen's centre) unless
// that would bring it too near the bars above or below.
ember::Rect bannerBand(const BannerBandInput& input);
