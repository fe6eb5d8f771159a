// The page controls the gate's macro shop and dialog panel share: the page
// label in the lower right corner, which slides in each time its panel
// opens, and the two arrow buttons at the panel's sides.
#pragma once

#include <functional>
#include <string>

#include "ember/math/Vec2.h"

namespace ember {
class Layer;
class MenuItem;
class Node;
class Ref;
}

class BoardArt;

// "page / count".
std::string formatPageLabel(int page, int pageCount);

// The page label, out of view to the right, added to the panel at z 2.
ember::Node* addPageLabel(ember::Layer* panel, BoardArt& art, const std::string& text);

// Puts the label out of view and slides it in after 0.8 s (0.2 s long).
void slideInPageLabel(ember::Node* label);

struct PageButtons
{
    ember::MenuItem* left = nullptr;
    ember::MenuItem* right = nullptr;
};

// The arrow buttons 360 points left and right of the panel's centre line,
// the left one mirrored, in a menu at z `z`; named `namePrefix` + "left" and
// + "right".
PageButtons addPageButtons(ember::Layer* panel, int z, BoardArt& art, const std::string& namePrefix,
                           const std::function<void(ember::Ref*)>& onLeft,
                           const std::function<void(ember::Ref*)>& onRight);
