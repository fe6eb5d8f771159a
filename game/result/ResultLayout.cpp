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
// The formation and world buttons stand this far in from the edges.
constexpr float kEdgeButtonMargin = 20.0f;
constexpr float kLeavingButtonGap = 4.0f;
// The unit rows' pane reaches this far right of the centre (the wave pane
// less far left), and keeps this much from the window's edge.
constexpr float kPanesRightOfCentre = 470.0f;
constexpr float kPaneEdgeMargin = 6.0f;

} // namespace

ember::Vec2 rewardCell(int index, const ember::Size& visible)
{
    const float left = std::trunc(visible.width / 2 - kGridLeftOfCentre);
    const float top = std::trunc(visible.height - kGridBelowTop);
    return {left + kCellWidth * static_cast<float>(index % kRewardGridColumns),
            top - kCellHeight * static_cast<float>(index / kRewardGridColumns)};
}

float leavingButtonSpread(float visibleWidth, float buttonWidth)
{
    const float usual = visibleWidth > 1100.0f ? 262.0f : 242.0f;
    const float fitting = visibleWidth / 2 - kEdgeButtonMargin - buttonWidth - kLeavingButtonGap;
    // Never so close that retry and next meet at the centre.
    return std::max(buttonWidth, std::min(usual, fitting));
}

ember::Vec2 itemInfoPanelPosition(const ember::Vec2& touch, float visibleHeight)
{
    ember::Vec2 position(touch.x - kInfoPanelLeft, touch.y);
    if (touch.y > visibleHeight - kInfoPanelDrop) position.y -= kInfoPanelDrop;
    return position;
}

float resultLayoutScale(float visibleWidth)
{
    return std::min(1.0f, visibleWidth / (2 * (kPanesRightOfCentre + kPaneEdgeMargin)));
}

bool hitsRewardIcon(const ember::Vec2& touch, const ember::Vec2& icon)
{
    const float half = kRewardHitSize / 2;
    return std::fabs(touch.x - icon.x) <= half && std::fabs(touch.y - icon.y) <= half;
}
