// Where the class change page stands its ring of 25 classes in a window.
// The ring is an ellipse whose front place is 63 points below the window's
// middle and whose back is 206 above it; the front class stands alone
// between the arrows, its two neighbours 184 points to either side, and the
// other places follow evenly around the ellipse, measured in units' widths
// across and units' heights up and down, so that no part of the ring
// crowds its units more than another. The units at the back are drawn
// smaller, as if further away. The ring is 400 points to either side
// in the middle of a window with room for it beside the info panel; a wider
// window spreads it a little, a narrower one stands it in the room right of
// the panel, narrowed to fit.
#pragma once

#include <array>

#include "ember/math/Geometry.h"
#include "game/model/ClassTable.h"

inline constexpr int kRingPlaces = kPlayerClassCount;

// What a ring unit takes of the window around the point it stands on: its
// base reaches this far to either side and below, its weapon this far to
// a side, its figure this high.
inline constexpr float kRingUnitHalfWidth = 40.0f;
inline constexpr float kRingUnitReach = 64.0f;
inline constexpr float kRingUnitBelowFeet = 20.0f;
inline constexpr float kRingUnitHeight = 100.0f;

struct ClassRingLayout
{
    // The window's middle across the ring (x the ring's own middle).
    ember::Vec2 centre;
    // How far the ring reaches to either side of its middle.
    float halfWidth = 0.0f;
    // Place 0 in front at the bottom, rising counter-clockwise (right side
    // upward, across the top, down the left side).
    std::array<ember::Vec2, kRingPlaces> places{};
    // The scale a unit is drawn at in each place: 1 in front.
    std::array<float, kRingPlaces> scales{};
};

// The ring for a window whose left edge is taken up to `panelRight` by the
// info panel.
ClassRingLayout layClassRing(const ember::Size& window, float panelRight);

// The box of `size` (scaled down to fit, never up) that stands inside the
// ring, above its front unit and clear of every other unit: where the page
// shows a locked class's condition and the tutorial its word on the page.
ember::Rect ringInside(const ClassRingLayout& ring, const ember::Size& size);

// A ring unit's box around the point it stands on, weapons and all, drawn
// at `scale`.
ember::Rect ringUnitBox(const ember::Vec2& feet, float scale = 1.0f);
