/*
 * Walks a layout's children in list order with a running edge and sets each child's position from
 * its anchor, size, gravity and margin. The vertical pass starts at the layout's height and works
 * down, since y grows upwards; the horizontal pass starts at zero and works right. A child without
 * a linear parameter in force is skipped and takes up no room.
 */
#include <new>

#include "ember/ui/LayoutManager.h"
#include "ember/ui/LayoutProtocol.h"
#include "ember/ui/Widget.h"

namespace ember::ui {

namespace {

// The element's linear parameter when that is the one in force.
LinearLayoutParameter* linearParameterOf(Node* element, Widget** widgetOut = nullptr)
{
    auto* widget = dynamic_cast<Widget*>(element);
    if (widgetOut)
        *widgetOut = widget;
    return widget ? dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter()) : nullptr;
}

template <class T>
T* autoreleased(T* manager)
{
    if (manager)
        manager->autorelease();
    return manager;
}

} // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return autoreleased(new (std::nothrow) LinearVerticalLayoutManager());
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float top = layoutSize.height;
    // A copy: moving a child may reorder the list.
    const Vector<Node*> elements = layout->getLayoutElements();
    for (Node* child : elements) {
        LinearLayoutParameter* parameter = linearParameterOf(child);
        if (!parameter)
            continue;
        const Vec2& a = child->getAnchorPoint();
        const Size& s = child->getContentSize();
        float x = a.x * s.width;
        // The position is where the anchor point goes, so the child's top edge lands on `top`:
        // with top 100, height 20 and anchor 0.5, y is 90.
        float y = top - (1.0f - a.y) * s.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT: x = layoutSize.width - (1.0f - a.x) * s.width; break;
        // A child 100 wide with anchor 0 in a layout 300 wide gets 150 - 50 = 100, so it spans 100
        // to 200.
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - s.width * (0.5f - a.x);
            break;
        default: break;
        }
        const Margin& m = parameter->getMargin();
        x += m.left;
        y -= m.top;
        // The plain node position: a vertical pass leaves the position
        // percent as it was.
        child->Node::setPosition(x, y);
        // The child's bottom edge, less its bottom margin, is where the next one starts: y 90,
        // height 20, anchor 0.5 and margin 5 give 75.
        top = child->getPosition().y - a.y * s.height - m.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return autoreleased(new (std::nothrow) LinearHorizontalLayoutManager());
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float left = 0.0f;
    const Vector<Node*> elements = layout->getLayoutElements();
    for (Node* child : elements) {
        Widget* widget = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(child, &widget);
        if (!parameter)
            continue;
        const Vec2& a = widget->getAnchorPoint();
        const Size& s = widget->getContentSize();
        float x = left + a.x * s.width;
        // Top-aligned by default; TOP, NONE and the gravities meant for a vertical layout all keep
        // this value.
        float y = layoutSize.height - (1.0f - a.y) * s.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM: y = a.y * s.height; break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - s.height * (0.5f - a.y);
            break;
        default: break;
        }
        const Margin& m = parameter->getMargin();
        x += m.left;
        y -= m.top;
        widget->setPosition(Vec2(x, y));
        // Read after the move, because the right edge depends on the position just set.
        left = widget->getRightBoundary() + m.right;
    }
}

} // namespace ember::ui
