// The dungeon gate's modes: the hub and the four panels that slide over it.
#pragma once

inline constexpr int kGateHub = 0;
inline constexpr int kGateDialog = 1;
inline constexpr int kGateItemShop = 2;
inline constexpr int kGateMacroShop = 3;
inline constexpr int kGateHire = 4;

// The tag of a purchase confirmation: what it buys, and the mode it is
// carried out in.
inline constexpr int kConfirmEquipment = 505;
inline constexpr int kConfirmMacroCode = 506;
inline constexpr int kConfirmHire = 507;

// Columns of the hub, from the visible width: the long buttons stand at the
// left edge, the gate board at the right edge and the bless boards in the
// middle between them, so that no board lies over another at any width.
inline constexpr float kHubMargin = 8.0f;
inline constexpr float kGateBoardWidth = 320.0f;
inline constexpr float kLongButtonWidth = 300.0f;

inline float gateBoardX(float visibleWidth)
{
    return visibleWidth - kHubMargin * 2 - kGateBoardWidth / 2;
}

inline float blessBoardX(float visibleWidth)
{
    const float left = kHubMargin + kLongButtonWidth;
    const float right = visibleWidth - kHubMargin * 2 - kGateBoardWidth;
    return (left + right) / 2;
}
