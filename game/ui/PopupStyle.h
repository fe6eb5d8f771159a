// What the pop-up's files share: the dim opacities and the place of the two
// buttons. Internal to the pop-up layer.
#pragma once

#include <cstdint>

#include "ember/math/Vec2.h"

// Dim opacities.
inline constexpr std::uint8_t kDimLight = 120;
inline constexpr std::uint8_t kDimDark = 180;

// The two buttons of a question or an input pop-up inside their menu, and
// the menu's place in the box.
inline const ember::Vec2 kLeftButton(-74.0f, 0.0f);
inline const ember::Vec2 kRightButton(74.0f, 0.0f);
inline const ember::Vec2 kButtonMenu(194.0f, 44.0f);
