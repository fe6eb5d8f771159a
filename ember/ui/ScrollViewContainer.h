// The layout a scroll view moves under its clipped rectangle. While the view
// clips, a child is not visited when nothing of its subtree can show in the
// view: every visible node's box below it lies wholly outside the view (a
// clipping layout's children count only within its box; a node without a
// size other than a plain node counts as drawing anywhere). So a long list
// costs per frame about what its visible rows cost. What a node draws
// beyond its own box (a label's shadow offset past it, say) is not looked
// at: such pixels of a row all of whose boxes lie outside the view are not
// drawn.
#pragma once

#include <vector>

#include "ember/math/AffineTransform.h"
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
    // Whether anything of the child's subtree may show in `window` (in the
    // container's space).
    static bool isInside(const Node* child, const Rect& window);
    // The same for a node whose transform to the container is given.
    static bool reaches(const Node* node, const AffineTransform& toContainer, const Rect& window);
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
