/*
 * Computes from the window's size where the hub's parts rest, where they dip to and where they
 * hide. The boards are in window coordinates, while the long buttons count from the main menu,
 * which stands at half the width. Both must stay in step with the code that places those parents.
 */
#include <cmath>

#include "game/gate/GateModes.h"

namespace {

constexpr float kGateBoardFromRight = 230.0f;
constexpr float kGateBoardAboveMiddle = 40.0f;
constexpr float kBlessColumnLeftOfMiddle = 48.0f;
constexpr float kBlessBoardAboveMiddle = 210.0f;
constexpr float kBlessToggleAboveMiddle = 20.0f;
// A board drops this far below its place before it settles up.
constexpr float kBoardDrop = 40.0f;
constexpr float kBlessToggleFall = 80.0f;
constexpr float kBlessToggleDip = 20.0f;
constexpr float kHiddenAboveMiddle = 700.0f;
constexpr float kLongButtonsBelowTop = 118.0f;
constexpr float kLongButtonFromColumn = 40.0f;
constexpr float kLongButtonPitch = 64.0f;
constexpr float kLongButtonsHiddenShift = 400.0f;

} // namespace

GateHubLayout::GateHubLayout(const ember::Size& visible)
{
    const float w = visible.width;
    const float middle = visible.height / 2;
    // In a window of 960 by 640 the gate board rests at (730, 360) and first drops to y 320.
    gateBoard = ember::Vec2(w - kGateBoardFromRight, middle + kGateBoardAboveMiddle);
    gateBoardDrop = gateBoard - ember::Vec2(0.0f, kBoardDrop);
    blessBoard = ember::Vec2(w / 2 - kBlessColumnLeftOfMiddle, middle + kBlessBoardAboveMiddle);
    blessBoardDrop = blessBoard - ember::Vec2(0.0f, kBoardDrop);
    blessToggle = ember::Vec2(blessBoard.x, middle + kBlessToggleAboveMiddle);
    blessToggleFrom = blessToggle + ember::Vec2(0.0f, kBlessToggleFall);
    blessToggleDip = blessToggle - ember::Vec2(0.0f, kBlessToggleDip);
    hiddenBoardY = middle + kHiddenAboveMiddle;
    // The window's left edge as seen from the menu, cut to a whole number: -480 for a width of
    // 960.
    _x0 = std::trunc(-w / 2);
    _y0 = std::trunc(visible.height - kLongButtonsBelowTop);
}

ember::Vec2 GateHubLayout::longButton(int i) const
{
    // For 960 by 640, button 0 stands at (-440, 522) and button 3 at (-440, 330).
    return {_x0 + kLongButtonFromColumn, _y0 - kLongButtonPitch * static_cast<float>(i)};
}

ember::Vec2 GateHubLayout::longButtonHidden(int i) const
{
    return {_x0 - kLongButtonsHiddenShift, _y0 - kLongButtonPitch * static_cast<float>(i)};
}
