// What the party screens share beside every screen's named buttons and
// language labels (ArtNodes.h): their sound effects (only while effects are
// on), captions on buttons, and the sheets and fonts they draw from. Nodes
// come from a BoardArt, so a missing picture or font gives a stand-in and
// the screens build alike with or without their art.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Vec2.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/BoardArt.h"

namespace ember {
class MenuItemSprite;
class Node;
class Sprite;
}

inline constexpr const char* kSelectSound = "sound/se_select.wav";
inline constexpr const char* kEquipSound = "sound/se_equip.wav";
inline constexpr const char* kTitleFont = "fonts/Trebuchet MS Bold Italic.ttf";

void playPartyEffect(const std::string& path);

// Enables or disables a button in the look every screen shares.
void setButtonActive(ember::MenuItemSprite* button, ember::Node* caption, bool active);

// A caption frame laid on a button (or any node), anchored at `anchor` and
// placed at `position`.
ember::Sprite* addCaption(BoardArt& art, ember::Node* parent, const std::string& frame,
                          const ember::Vec2& anchor = ember::Vec2::ZERO,
                          const ember::Vec2& position = ember::Vec2::ZERO);

ember::Node* titleLabel(BoardArt& art, const std::string& text, float fontSize);

// A skill card's line of its ether cost and the classes that may use it
// ("Ether -20   Only Scout"), worded alike in every language.
std::string skillCostLine(std::int32_t etherCost, const std::string& users);
