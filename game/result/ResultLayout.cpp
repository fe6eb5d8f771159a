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
// The panes' common floor, just above the leaving buttons (74 high).
constexpr float kPaneFloor = 80.0f;
// The gauge's top stands below the stage and clock, its foot above the
// pane's floor; on a 640-high screen it is 360 long.
constexpr float kGaugeTopBelowTop = 159.0f;
constexpr float kGaugeFoot = 121.0f;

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

ResultPanes resultPanes(const ember::Size& visible)
{
    const float centre = visible.width / 2;
    const float h = visible.height;
    auto hanging = [&](float leftOfCentre, float width, float belowTop) {
        return ember::Rect(centre + leftOfCentre, kPaneFloor, width, h - belowTop - kPaneFloor);
    };
    ResultPanes panes;
    panes.waves = hanging(-424.0f, 209.0f, 70.0f);
    panes.counts = ember::Rect(centre - 170.0f, h - 154.0f, 375.0f, 96.0f);
    panes.rewards = hanging(-190.0f, 385.0f, 160.0f);
    panes.units = hanging(214.0f, 256.0f, 130.0f);
    return panes;
}

float waveGaugeFoot()
{
    return kGaugeFoot;
}

float waveGaugeLength(float visibleHeight)
{
    return std::max(0.0f, visibleHeight - kGaugeTopBelowTop - kGaugeFoot);
}

bool hitsRewardIcon(const ember::Vec2& touch, const ember::Vec2& icon)
{
    const float half = kRewardHitSize / 2;
    return std::fabs(touch.x - icon.x) <= half && std::fabs(touch.y - icon.y) <= half;
}
