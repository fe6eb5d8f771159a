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

// Where the hub's moving parts stand in a window of the visible size:
// once in place, on the way in and out of view. The long buttons hang in
// the main menu, which stands at (w/2, 2).
struct GateHubLayout
{
    explicit GateHubLayout(const ember::Size& visible);

    ember::Vec2 gateBoard;
    // Where the gate board drops to before it settles up at its place.
    ember::Vec2 gateBoardDrop;
    ember::Vec2 blessBoard;
    ember::Vec2 blessBoardDrop;
    ember::Vec2 blessToggle;
    // The bless toggle board falls in from above its place, dips below it
    // and settles.
    ember::Vec2 blessToggleFrom;
    ember::Vec2 blessToggleDip;
    // The boards wait above the window while out of view.
    float hiddenBoardY = 0;

    ember::Vec2 longButton(int i) const;
    ember::Vec2 longButtonHidden(int i) const;

private:
    // The long buttons' column: trunc(-w/2) and trunc(h - 118) from the
    // main menu's origin.
    float _x0 = 0;
    float _y0 = 0;
};
