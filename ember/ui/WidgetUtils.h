// Free helpers of the widget set: refreshing the layout components of a
// subtree, and a node's box in the view's own coordinates, for platform
// views placed over the GL view.
#pragma once

#include "ember/math/Geometry.h"

namespace ember {

class Node;

namespace ui::WidgetUtils {

// Refreshes the layout component of each child of `root` that has one;
// each refresh goes on into that child's children.
void doLayout(Node* root);

// The node's box in view coordinates: frame units, origin at the top left,
// y growing downwards.
Rect convertBoundingBoxToScreen(const Node* node);

} // namespace ui::WidgetUtils
} // namespace ember
