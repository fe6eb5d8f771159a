// What every screen builds from its BoardArt alike: named sprite buttons,
// labels in the language's font and the version label. A missing frame or font gives the
// art's stand-in, so the screens build alike with or without their art.
#pragma once

#include <functional>
#include <string>

#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
}

// A sprite button of two frames of the loaded sheets (three with a disabled
// frame), named for the screen inspector.
ember::MenuItemSprite* makeNamedButton(BoardArt& art, const std::string& name, const std::string& normalFrame,
                                       const std::string& selectedFrame,
                                       const std::function<void(ember::Ref*)>& callback,
                                       const std::string& disabledFrame = {});

// The look of a button that cannot be pressed: the button tinted dark grey,
// its caption a lighter grey (both white again when enabled). The button's
// tint passes down to its pictures and to a caption laid on it. A null
// caption is fine.
inline constexpr ember::Color3B kDisabledButtonTint(50, 50, 50);
inline constexpr ember::Color3B kDisabledCaptionTint(100, 100, 100);
void setButtonEnabledLook(ember::MenuItemSprite* button, ember::Node* caption, bool enabled);

// A label in the language's font (its vertical offset is the caller's).
ember::Node* languageLabel(BoardArt& art, const std::string& text, const TextStyle& style);

// Grows a backdrop picture (never shrinks it) until it covers a visible
// area of `visible`: a window wider than any its art was drawn for still
// shows no bands beside it.
void growToCover(ember::Node* backdrop, const ember::Size& visible);

// Shrinks a label (never grows it) to be no wider than `room`.
void shrinkToWidth(ember::Node* label, float room);

// Moves a label up or down so that its letters' ink (not its line box,
// whose ascent and descent differ from font to font) is centred on `y` of
// its parent. A label without letters to measure is centred by its box.
void centreLettersOn(ember::Node* label, float y);

// "ver 1.033" in the version label's font and style, as the title and the
// option panel show it.
ember::Node* createVersionLabel(BoardArt& art);

// Turns off the pressed menu item (the sender of a button callback), so that
// a second tap during a leave or a closing does nothing. Others are ignored.
void disablePressedItem(ember::Ref* sender);
