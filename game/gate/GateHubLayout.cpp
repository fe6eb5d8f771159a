#include <algorithm>

#include "game/gate/GateModes.h"

namespace {

// Between the hub's parts that stand one above the other.
constexpr float kHubPartGap = 12.0f;

} // namespace

GateHubLayout::GateHubLayout(const ember::Size& visible, float barHeight)
{
    bandBottom = barHeight + kHubMargin;
    bandTop = visible.height - barHeight - kHubMargin;
    const float band = bandTop - bandBottom;

    gateBoardSize = ember::Size(kGateBoardWidth, std::min(kGateBoardTallest, band));
    gateBoard = ember::Vec2(visible.width - kHubMargin * 2 - kGateBoardWidth / 2, (bandTop + bandBottom) / 2);

    const float middleLeft = kHubMargin + kLongButtonWidth;
    const float middleRight = visible.width - kHubMargin * 2 - kGateBoardWidth;
    const float middle = (middleLeft + middleRight) / 2;
    blessBoard = ember::Vec2(middle, bandTop - kBlessBoardHeight / 2);
    blessToggle = ember::Vec2(middle, bandTop - kBlessBoardHeight - kHubPartGap - kBlessToggleHeight / 2);

    const float cardTop = longButton(3).y - kLongButtonHeight / 2 - kHubPartGap;
    const float cardHeight = std::min(kStageCardTallest, cardTop - bandBottom);
    stageCard = ember::Rect(kHubMargin, cardTop - cardHeight, kLongButtonWidth, cardHeight);
}

ember::Vec2 GateHubLayout::longButton(int i) const
{
    return {kHubMargin + kLongButtonWidth / 2, bandTop - kLongButtonHeight / 2 - kLongButtonPitch * static_cast<float>(i)};
}
