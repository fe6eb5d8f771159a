/*
 * Draws the content of a clipping view while skipping children that cannot show in it. Each visit
 * maps the view's rectangle into the container's space, tests every child's subtree against it and
 * visits those that may reach it. The children visited are remembered for the next frame, so that
 * one coming back into sight can be told to rebuild its transform. When the parent is no clipping
 * layout, the normal Layout visit does the work.
 */
#include "ember/ui/ScrollViewContainer.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "ember/2d/Director.h"
#include "ember/2d/ProtectedNode.h"

namespace ember::ui {

ScrollViewContainer* ScrollViewContainer::create()
{
    auto* container = new (std::nothrow) ScrollViewContainer();
    if (container && container->init()) {
        container->autorelease();
        return container;
    }
    delete container;
    return nullptr;
}

void ScrollViewContainer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    auto* view = dynamic_cast<Layout*>(_parent);
    if (!_visible || !view || !view->isClippingEnabled()) {
        // Forgetting the list makes every child count as new at the next culled visit, so each one
        // then rebuilds its transform.
        _previouslyVisible.clear();
        _visitedChildren = _visible ? _children.size() : 0;
        Layout::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Layout runs before the test because it may move or resize the children that are about to be
    // tested.
    adaptRenderers();
    doLayout();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) _director->pushModelView(_modelViewTransform);
    const Size& size = view->getContentSize();
    // The inverse of the container's transform takes the view's box into the children's space. An
    // unscaled container at y = -300 under a view 200 high gives a window from y = 300 to 500.
    const Rect window = RectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height),
                                                 getParentToNodeAffineTransform());
    visitCulled(renderer, window, flags);
    if (_director) _director->popModelView();
}

bool ScrollViewContainer::isInside(const Node* child, const Rect& window)
{
    return reaches(child, child->getNodeToParentAffineTransform(), window);
}

bool ScrollViewContainer::reaches(const Node* node, const AffineTransform& toContainer, const Rect& window)
{
    // What is hidden draws nothing, nor does anything below it.
    if (!node->isVisible()) return false;
    const Size& size = node->getContentSize();
    // Only a box without width and height is treated as sizeless; one with a single zero side is
    // still tested as a line.
    if (size.width <= 0.0f && size.height <= 0.0f) {
        // A box of no size tells nothing of where the node draws, except for
        // a plain node, which draws nothing of its own.
        if (typeid(*node) != typeid(Node)) return true;
    } else {
        const Rect box = RectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height), toContainer);
        // The comparisons include equality, so a box that merely touches the window counts as
        // reaching it.
        if (box.getMaxX() >= window.getMinX() && box.getMinX() <= window.getMaxX()
            && box.getMaxY() >= window.getMinY() && box.getMinY() <= window.getMaxY())
            return true;
        // A clipping layout shows nothing of its children outside its box.
        const auto* layout = dynamic_cast<const Layout*>(node);
        if (layout && layout->isClippingEnabled()) return false;
    }
    // Children may lie outside their parent's box, so a miss above does not settle the matter. The
    // search ends at the first descendant that reaches the window.
    auto anyReaches = [&](const Vector<Node*>& children) {
        for (const Node* child : children) {
            if (reaches(child, AffineTransformConcat(child->getNodeToParentAffineTransform(), toContainer), window))
                return true;
        }
        return false;
    };
    if (anyReaches(node->getChildren())) return true;
    const auto* protectedNode = dynamic_cast<const ProtectedNode*>(node);
    return protectedNode && anyReaches(protectedNode->getProtectedChildren());
}

// Must be called once for each child visited, in child order, since it also records the child.
// With A B C before and B C D now, B and C are found and keep their flags, while D is not found
// and gets the dirty flag.
uint32_t ScrollViewContainer::flagsFor(Node* child, uint32_t flags)
{
    _visibleNow.push_back(child);
    // Both lists run in child order, so the search goes on from the last
    // match and the whole pass stays short.
    const auto begin = _previouslyVisible.begin() + static_cast<std::ptrdiff_t>(_previousCursor);
    const auto found = std::find(begin, _previouslyVisible.end(), child);
    if (found == _previouslyVisible.end()) return flags | FLAGS_TRANSFORM_DIRTY;
    _previousCursor = static_cast<size_t>(found - _previouslyVisible.begin()) + 1;
    return flags;
}

void ScrollViewContainer::visitCulled(Renderer* renderer, const Rect& window, uint32_t flags)
{
    // Both loops below split the children at z-order zero, which works only on sorted lists.
    sortAllChildren();
    sortAllProtectedChildren();
    _visibleNow.clear();
    _previousCursor = 0;

    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        // flagsFor runs only when the test passes, so skipped children are not recorded as
        // visible.
        if (isInside(child, window)) child->visit(renderer, _modelViewTransform, flagsFor(child, flags));
    }
    const size_t j = visitChildrenBelowZero(_protectedChildren, renderer, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    // Protected children are visited without the window test and are not counted in
    // _visitedChildren.
    for (size_t k = j; k < _protectedChildren.size(); ++k)
        _protectedChildren.at(k)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (isInside(child, window)) child->visit(renderer, _modelViewTransform, flagsFor(child, flags));
    }
    // Counted before the swap, which leaves the previous frame's list in _visibleNow for the next
    // visit to clear.
    _visitedChildren = _visibleNow.size();
    _previouslyVisible.swap(_visibleNow);
}

} // namespace ember::ui
