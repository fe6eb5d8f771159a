// The game's text: one style record for every label of the board, the
// banner, the head-up display and the other screens, and text access that
// works alike on a drawn label and on its stand-in (a node that keeps the
// text where the font is missing, or where nothing is loaded). BoardArt
// makes the labels.
#pragma once

#include <optional>
#include <string>

#include "ember/math/Geometry.h"
#include "ember/math/Vec2.h"

namespace ember {
class Node;
}

struct TextStyle
{
    float fontSize = 14.0f;
    // Box the text wraps in; zero for no box.
    ember::Size box;
    // 0 left or top, 1 centre, 2 right or bottom.
    int horizontalAlignment = 0;
    int verticalAlignment = 0;
    // Black outline width in points; 0 for none.
    int outline = 0;
    // Black drop shadow, when set.
    bool shadow = false;
    ember::Size shadowOffset{2.0f, -2.0f};
    int shadowBlur = 0;
};

// An autoreleased node that keeps a text and its style without drawing
// it; never null.
ember::Node* makeTextStandIn(const std::string& text, const TextStyle& style);
// Sets the text of a label or of a stand-in; other nodes are left alone.
void setLabelText(ember::Node* label, const std::string& text);
// The text of a label or of a stand-in; empty for any other node.
std::string labelText(const ember::Node* label);
// The style a label or a stand-in shows its text in (a label's font size,
// box, alignment, outline and shadow); none for any other node.
std::optional<TextStyle> labelStyle(const ember::Node* label);
