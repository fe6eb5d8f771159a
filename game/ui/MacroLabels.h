// How the screens show the two halves of a macro slot (the detail page's
// bars, the macro picker, the macro folders, another player's units in the
// arena): labels in the
// language's font, conditions light blue and actions light green, an empty
// half grey; conditions named by their texts, actions by the display rule
// (skills by their own names).
#pragma once

#include <cstdint>

#include "ember/math/Colors.h"
#include "ember/math/Vec2.h"
#include "game/ui/BattleText.h"

namespace ember {
class Node;
}

inline constexpr ember::Color3B kMacroConditionColour(133, 225, 255);
inline constexpr ember::Color3B kMacroActionColour(133, 255, 150);
// Muted, yet light enough to read on the dark macro buttons.
inline constexpr ember::Color3B kMacroEmptyColour(168, 176, 192);
// The design's dark grey, for an empty half written on a pale plate of its
// own (another player's details).
inline constexpr ember::Color3B kMacroEmptyOnPlateColour(50, 50, 50);

// Left and top aligned in a box 48 high: 136 wide at size 13 in English,
// 124 wide at size 14 in the other languages.
TextStyle macroLabelStyle();
// A label that fills a macro button `width` wide: a little larger, padded
// at both ends and in the middle of the button's height.
TextStyle macroButtonLabelStyle(float width);
// Places such a label on the middle of its button (`centre`, in the
// label's parent's space).
void centreMacroLabel(ember::Node* label, const ember::Vec2& centre);

// An empty half (code 0) is drawn in `emptyColour`.
void showMacroCondition(ember::Node* label, std::int32_t code,
                        const ember::Color3B& emptyColour = kMacroEmptyColour);
void showMacroAction(ember::Node* label, std::int32_t code, const ember::Color3B& emptyColour = kMacroEmptyColour);
