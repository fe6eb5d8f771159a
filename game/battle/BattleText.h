// Every label of the battle (board bubbles, banner lines, HUD texts) is made
// here, in the language's font. Until the engine's text labels are in, a
// label is a plain node that keeps its text and style, so the battle and its
// tests run the same either way; this file is the one place that changes.
#pragma once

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
    float outline = 0.0f;
    // Black drop shadow, when set.
    bool shadow = false;
    ember::Vec2 shadowOffset{2.0f, -2.0f};
    float shadowBlur = 0.0f;
};

// An autoreleased label in the language's font; never null.
ember::Node* makeLabel(const std::string& text, const TextStyle& style);
void setLabelText(ember::Node* label, const std::string& text);
// The text of a label made above; empty for any other node.
std::string labelText(const ember::Node* label);
