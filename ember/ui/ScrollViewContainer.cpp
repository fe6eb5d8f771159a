#include "ember/ui/ScrollViewContainer.h"

#include <algorithm>
#include <new>

#include "ember/2d/Director.h"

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
        _previouslyVisible.clear();
        _visitedChildren = _visible ? _children.size() : 0;
        Layout::visit(renderer, parentTransform, parentFlags);
        return;
    }
    adaptRenderers();
    doLayout();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director) _director->pushModelView(_modelViewTransform);
    const Size& size = view->getContentSize();
    const Rect window = RectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height),
                                                 getParentToNodeAffineTransform());
    visitCulled(renderer, window, flags);
    if (_director) _director->popModelView();
}

bool ScrollViewContainer::isInside(const Node* child, const Rect& window)
{
    const Size& size = child->getContentSize();
    if (size.width <= 0.0f && size.height <= 0.0f) return true;
    const Rect box = child->getBoundingBox();
    return box.getMaxX() >= window.getMinX() && box.getMinX() <= window.getMaxX()
        && box.getMaxY() >= window.getMinY() && box.getMinY() <= window.getMaxY();
}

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
    sortAllChildren();
    sortAllProtectedChildren();
    _visibleNow.clear();
    _previousCursor = 0;

    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        if (isInside(child, window)) child->visit(renderer, _modelViewTransform, flagsFor(child, flags));
    }
    const size_t j = visitChildrenBelowZero(_protectedChildren, renderer, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (size_t k = j; k < _protectedChildren.size(); ++k)
        _protectedChildren.at(k)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (isInside(child, window)) child->visit(renderer, _modelViewTransform, flagsFor(child, flags));
    }
    _visitedChildren = _visibleNow.size();
    _previouslyVisible.swap(_visibleNow);
}

} // namespace ember::ui
