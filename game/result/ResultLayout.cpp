/*
 * Stateless arithmetic that turns sizes, touches and cell indices into positions and a scale. The
 * y axis points up, so subtracting from y moves down the screen.
 */
#include "game/result/ResultLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGridLeftOfCentre = 154.0f;
constexpr float kGridBelowTop = 200.0f;
constexpr float kCellWidth = 63.0f;
constexpr float kCellHeight = 62.0f;
constexpr float kInfoPanelLeft = 290.0f;
constexpr float kInfoPanelDrop = 226.0f;
// The unit rows' bars end this far right of the centre; the window keeps a
// margin beyond them.
constexpr float kRowsRightOfCentre = 470.0f;
constexpr float kRowsEdgeMargin = 6.0f;

} // namespace

ember::Vec2 rewardCell(int index, const ember::Size& visible)
{
    // At 960 by 640 the first cell is (326, 440); index 7 is column 1, row 1, at (389, 378).
    const float left = std::trunc(visible.width / 2 - kGridLeftOfCentre);
    const float top = std::trunc(visible.height - kGridBelowTop);
    return {left + kCellWidth * static_cast<float>(index % kRewardGridColumns),
            top - kCellHeight * static_cast<float>(index / kRewardGridColumns)};
}

float leavingButtonSpread(float visibleWidth)
{
    return visibleWidth > 1100.0f ? 262.0f : 242.0f;
}

ember::Vec2 itemInfoPanelPosition(const ember::Vec2& touch, float visibleHeight)
{
    ember::Vec2 position(touch.x - kInfoPanelLeft, touch.y);
    // With a height of 640, a touch at y 500 is above 414, so the panel goes to 274.
    if (touch.y > visibleHeight - kInfoPanelDrop) position.y -= kInfoPanelDrop;
    return position;
}

float resultLayoutScale(float visibleWidth)
{
    // The full width needed is 952: 853 gives about 0.896, and wider windows stay at 1.
    return std::min(1.0f, visibleWidth / (2 * (kRowsRightOfCentre + kRowsEdgeMargin)));
}

bool hitsRewardIcon(const ember::Vec2& touch, const ember::Vec2& icon)
{
    // Cells lie 63 by 62 apart, more than the 60 square, so icons in their cells never share a
    // touch.
    const float half = kRewardHitSize / 2;
    return std::fabs(touch.x - icon.x) <= half && std::fabs(touch.y - icon.y) <= half;
}
