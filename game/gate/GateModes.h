// The dungeon gate's modes: the hub and the four panels that slide over it.
#pragma once

#include "ember/math/Geometry.h"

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

// Sizes of the hub's pictures the layout places.
inline constexpr float kHubMargin = 8.0f;
inline constexpr float kGateBoardWidth = 320.0f;
inline constexpr float kGateBoardTallest = 600.0f;
inline constexpr float kLongButtonWidth = 300.0f;
inline constexpr float kLongButtonHeight = 56.0f;
inline constexpr float kLongButtonPitch = 64.0f;
inline constexpr float kBlessBoardHeight = 220.0f;
inline constexpr float kBlessToggleHeight = 86.0f;
inline constexpr float kStageCardTallest = 240.0f;

// Where the hub's parts stand once in place, from the visible size and the
// height of the header (and of the bottom bar, its mirror). Everything lies
// in the band between the two bars: the long buttons at the left edge with
// the stage card under them, the gate board at the right edge, as tall as
// the band allows, and the bless boards in the middle column, so that no
// part lies under a bar or over another at any window size.
struct GateHubLayout
{
    GateHubLayout(const ember::Size& visible, float barHeight);

    float bandBottom = 0;
    float bandTop = 0;
    // Centres.
    ember::Vec2 gateBoard;
    ember::Vec2 blessBoard;
    ember::Vec2 blessToggle;
    ember::Size gateBoardSize;
    // The card under the long buttons, in screen points.
    ember::Rect stageCard;

    // The centre of long button i, in screen points.
    ember::Vec2 longButton(int i) const;
    ember::Vec2 stageCardCentre() const
    {
        return stageCard.origin + ember::Vec2(stageCard.size.width / 2, stageCard.size.height / 2);
    }
};
