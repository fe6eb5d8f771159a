// How the screens show the two halves of a macro slot (the detail page's
// bars, the macro picker, the macro folders, another player's units in the
// arena): labels in the language's font, conditions light blue and actions
// light green, an empty half dark grey on a pale plate of its own;
// conditions named by their texts, actions by the display rule (skills by
// their own names).
#pragma once

#include <cstdint>

#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"
#include "game/ui/BattleText.h"

namespace ember {
class Node;
class Sprite;
}

class BoardArt;

inline constexpr ember::Color3B kMacroConditionColour(133, 225, 255);
inline constexpr ember::Color3B kMacroActionColour(133, 255, 150);
// An empty half's word: dark grey, read on the pale plate laid under it.
inline constexpr ember::Color3B kMacroEmptyColour(50, 50, 50);

// Left and top aligned in a box 48 high: 136 wide at size 13 in English,
// 124 wide at size 14 in the other languages.
TextStyle macroLabelStyle();
// A label that fills a macro button `width` wide: a little larger, padded
// at both ends and in the middle of the button's height.
TextStyle macroButtonLabelStyle(float width);
// Places such a label on the middle of its button (`centre`, in the
// label's parent's space).
void centreMacroLabel(ember::Node* label, const ember::Vec2& centre);
// Places a `macroLabelStyle` label on a macro button whose centre and size
// are given in the label's parent's space: its top left corner 6 in from
// the button's left edge and 12 below its top (plus the language's text
// offset).
void placeMacroLabel(ember::Node* label, const ember::Vec2& buttonCentre, const ember::Size& buttonSize);

// The pale plate under an empty half's word: the picture `frame`, its top
// left corner `inset` from the label's, beside the label in its parent at
// `zOrder` (at most the label's own; at the same z-order the label is drawn
// after it). Given the box it must keep within (in the label's parent's
// space: the inside of the half's frame), it is moved into it, and drawn
// smaller where it is larger. Hidden until the half shows the empty code.
ember::Sprite* addEmptyMacroPlate(BoardArt& art, const char* frame, ember::Node* label, const ember::Vec2& inset,
                                  int zOrder, const ember::Rect* within = nullptr);

// Shows a code on a half's label; an empty half (code 0) in the dark grey,
// with its plate (when it has one) shown under it.
void showMacroCondition(ember::Node* label, std::int32_t code, ember::Node* emptyPlate = nullptr);
void showMacroAction(ember::Node* label, std::int32_t code, ember::Node* emptyPlate = nullptr);
