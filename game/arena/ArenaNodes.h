// What the arena's screens share to draw, beyond every screen's named
// buttons and language labels (ArtNodes.h): their sheet and number font,
// the styles of their texts, the flag of a country code and the small
// picture of another player's formation. Nodes come from a BoardArt, so a
// missing picture, frame or font gives a stand-in and the screens build
// alike with or without art.
#pragma once

#include <string>
#include <vector>

#include "ember/math/Colors.h"
#include "ember/math/Vec2.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/BoardArt.h"

namespace ember {
class Node;
class Sprite;
}

inline constexpr const char* kArenaSheet = "ui/arenaBattle.plist";
inline constexpr const char* kArenaNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";

// The gold of places and rankings, and the grey of the smaller figures
// (wins, defeats, points, the entry timer); the pictures under them are
// dark enough for it to read.
inline const ember::Color3B kArenaRankColor(245, 212, 89);
inline const ember::Color3B kArenaFigureColor(150, 150, 150);
// On a nickname bar: the flag's centre at its left end, the nickname right
// of the flag (the flag pictures are narrow enough to end before it).
inline constexpr float kBarFlagX = 24.0f;
inline constexpr float kBarNicknameX = 44.0f;

// The middle of a 32-point place's line above the label's bottom, where
// its caption is centred.
inline constexpr float kArenaRankLineMiddle = 18.0f;
// The caption of a place ("Rank"), in the language's caption sheet.
inline constexpr const char* kArenaRankCaption = "local_arenaRank.png";

// A label in the number font.
ember::Node* arenaNumberLabel(BoardArt& art, const std::string& text, const TextStyle& style);
// A label of a place in the number font: the figure, or "Unranked" for no
// place (below 1). showArenaRank shows another place on it.
ember::Node* arenaRankLabel(BoardArt& art, std::int32_t ranking, const TextStyle& style);
void showArenaRank(ember::Node* label, std::int32_t ranking);
// The style of a place or ranking: gold, outlined, with a soft shadow.
TextStyle arenaRankStyle(float fontSize, int outline = 3);
// The plain black drop shadow (2, -2) of most texts.
TextStyle arenaShadowStyle(float fontSize);
// The style of a comment: a 250 by 110 box, centred both ways.
TextStyle arenaCommentStyle();
// The language's vertical text offset.
float arenaFontOffset();

// Adds `node` to `parent` with the anchor, at the position; returns it.
ember::Node* placeNode(ember::Node* parent, ember::Node* node, const ember::Vec2& anchor, const ember::Vec2& position,
                       int zOrder);

// The frame of a country code's flag: the code followed by ".png" when the
// loaded sheets have it, else the empty flag's frame.
std::string flagFrameName(const std::string& nation);
// A sprite of the code's flag (the empty flag, or a blank sprite, when the
// sheets have neither); never null.
ember::Sprite* makeFlagSprite(BoardArt& art, const std::string& nation);
// Shows the code's flag on the sprite at full opacity; nothing for null.
void setFlagSprite(ember::Sprite* sprite, const std::string& nation);

// The caption picture `frame` (a language's caption sheet) beside a figure:
// its right edge at `rightEdge` x, centred on the figure's line at y.
ember::Node* addFigureCaption(BoardArt& art, ember::Node* parent, const std::string& frame, float rightEdge,
                              float lineY);

// Where a formation slot stands on a row's small board with its origin.
ember::Vec2 miniatureSlotPosition(const ember::Vec2& origin, const ArenaFormationSlot& slot);
// The slots as small unit pictures on `parent`, each in front of the slots
// behind it (z-order 1000 - y).
void addFormationMiniature(BoardArt& art, ember::Node* parent, const std::vector<ArenaFormationSlot>& formation,
                           const ember::Vec2& origin);

// On the battle screen of a ranking match the server did not count (no
// reply, or its refusal): a box where the points would have shown, saying
// the match was not counted. Once per screen; nothing for null or for a
// screen not on the stage.
void showMatchNotCounted(ember::Node* battleScreen);
