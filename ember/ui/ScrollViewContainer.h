// The layout a scroll view moves under its clipped rectangle. While the view
// clips, children whose box lies wholly outside the view are not visited, so
// a long list costs per frame what its visible rows cost (a child that
// draws beyond its own box is cut with it).
#pragma once

#include <vector>

#include "ember/ui/Layout.h"

namespace ember::ui {

class ScrollViewContainer : public Layout
{
public:
    static ScrollViewContainer* create();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Layout::visit;

    // Children visited by the last visit; all of them when the view does
    // not clip.
    size_t getVisitedChildrenCount() const { return _visitedChildren; }

protected:
    ScrollViewContainer() = default;

private:
    // Whether the child's box meets `window` (a child without a size always
    // does: its box tells nothing of what it draws).
    static bool isInside(const Node* child, const Rect& window);
    void visitCulled(Renderer* renderer, const Rect& window, uint32_t flags);
    // Flags for a child about to be visited: a child skipped in earlier
    // frames missed the transform changes of those frames, so it composes
    // its transform anew.
    uint32_t flagsFor(Node* child, uint32_t flags);

    std::vector<Node*> _previouslyVisible;
    std::vector<Node*> _visibleNow;
    size_t _previousCursor = 0;
    size_t _visitedChildren = 0;
};

} // namespace ember::ui
