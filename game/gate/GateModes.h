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
