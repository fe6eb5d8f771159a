// What the party screens share: their sound effects (only while effects are
// on), named sprite buttons with captions, and the sheets and fonts they
// draw from. Nodes come from a BoardArt, so a missing picture or font gives
// a stand-in and the screens build alike with or without their art.
#pragma once

#include <functional>
#include <string>

#include "ember/math/Vec2.h"
#include "game/battle/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Ref;
class Sprite;
}

inline constexpr const char* kSelectSound = "sound/se_select.wav";
inline constexpr const char* kEquipSound = "sound/se_equip.wav";
inline constexpr const char* kTitleFont = "fonts/Trebuchet MS Bold Italic.ttf";

void playPartyEffect(const std::string& path);

// A sprite button of two frames of the loaded sheets (three with a disabled
// frame), named for the screen inspector.
ember::MenuItemSprite* makePartyButton(BoardArt& art, const std::string& name, const std::string& normalFrame,
                                       const std::string& selectedFrame,
                                       const std::function<void(ember::Ref*)>& callback,
                                       const std::string& disabledFrame = {});

// Enables a button, white with its caption; or disables it, greyed to
// (50, 50, 50) with its caption at (100, 100, 100).
void setButtonActive(ember::MenuItemSprite* button, ember::Node* caption, bool active);

// A caption frame laid on a button (or any node), anchored at `anchor` and
// placed at `position`.
ember::Sprite* addCaption(BoardArt& art, ember::Node* parent, const std::string& frame,
                          const ember::Vec2& anchor = ember::Vec2::ZERO,
                          const ember::Vec2& position = ember::Vec2::ZERO);

// A label in the language's font (its vertical offset is the caller's).
ember::Node* languageLabel(BoardArt& art, const std::string& text, const TextStyle& style);
ember::Node* titleLabel(BoardArt& art, const std::string& text, float fontSize);
