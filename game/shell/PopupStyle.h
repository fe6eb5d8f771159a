// What the pop-up's variants share: the sheets, the click and the label
// style. Internal to the pop-up layer's files.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/text/Label.h"

inline constexpr const char* kPopupSheet = "ui/popUp.plist";
inline constexpr const char* kButtonSheet = "ui/buttonList.plist";
inline constexpr const char* kPopupClickSound = "sound/se_click1.wav";

// Dim opacities.
inline constexpr std::uint8_t kDimLight = 120;
inline constexpr std::uint8_t kDimDark = 180;

// The two buttons of a question or an input pop-up inside their menu, and
// the menu's place in the box.
inline const ember::Vec2 kLeftButton(-74.0f, 0.0f);
inline const ember::Vec2 kRightButton(74.0f, 0.0f);
inline const ember::Vec2 kButtonMenu(194.0f, 44.0f);

// Loads the pop-up and button sheets unless loaded already.
void loadPopupSheets();
// The click of a press, when effects are on.
void playPopupClick();

// A label in the language's font (the system font when that file is
// missing, logged); never null.
ember::Label* makePopupLabel(const std::string& text, float fontSize, const ember::Size& box,
                             ember::TextHAlignment horizontal, ember::TextVAlignment vertical);
