/*
 * Works on nodes from the outside: one helper starts layout refreshes below a root, the other maps
 * a node's box from world space to the view's frame. Both accept a null node.
 */
#include "ember/ui/WidgetUtils.h"

#include "ember/2d/Node.h"
#include "ember/2d/Director.h"
#include "ember/platform/GLView.h"
#include "ember/ui/LayoutComponent.h"

namespace ember::ui::WidgetUtils {

void doLayout(Node* root)
{
    if (!root)
        return;
    // A copy: a refresh may reorder the children it resizes.
    const Vector<Node*> children = root->getChildren();
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::COMPONENT_NAME));
        // The parent is checked again because an earlier refresh in this loop may have taken the
        // child out of the tree.
        if (component && child->getParent())
            component->refreshLayout();
    }
}

Rect convertBoundingBoxToScreen(const Node* node)
{
    Director* director = Director::getInstance();
    const GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!node || !view)
        return Rect::ZERO;
    const Size frame = view->getFrameSize();
    const Size win = director->getWinSize();
    const float sx = view->getScaleX(), sy = view->getScaleY();
    const Size& size = node->getContentSize();
    const Vec2 bottomLeft = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 topRight = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Offsets are measured from the window centre, scaled, and applied from the frame centre. With
    // a 1000 by 600 frame, a 500 by 300 window and scale 2, corners (100, 50) and (200, 100) give
    // x 200, y 400, width 200, height 100. The top corner supplies y because the axis is flipped.
    return Rect(frame.width / 2.0f + (bottomLeft.x - win.width / 2.0f) * sx,
                frame.height / 2.0f - (topRight.y - win.height / 2.0f) * sy, (topRight.x - bottomLeft.x) * sx,
                (topRight.y - bottomLeft.y) * sy);
}

} // namespace ember::ui::WidgetUtils
