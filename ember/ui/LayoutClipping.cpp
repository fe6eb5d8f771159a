// Clipping a layout's content to its rectangle: by the stencil buffer (any
// transform, nests through one stencil bit per level) or by the scissor box
// (axis-aligned, cut to the clipping layouts above); touches outside the
// rectangle reach none of the content.
#include <algorithm>

#include "ember/2d/DrawNode.h"
#include "ember/2d/Director.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/ScissorStateManager.h"
#include "ember/renderer/StencilStateManager.h"
#include "ember/ui/Layout.h"

namespace ember::ui {

// The stencil node is held only while clipping is on with the STENCIL type: switching on creates
// and retains it, switching off releases it. Setting the current value again changes nothing,
// which keeps retain and release paired.
void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled)
        return;
    _clippingEnabled = enabled;
    _clippingRectDirty = true;
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (_clippingEnabled) {
        _clippingStencil = DrawNode::create(2.0f);
        if (!_clippingStencil)
            return;
        _clippingStencil->retain();
        // The stencil is not in the child list, so it does not enter or leave the scene with the
        // children and has to be told by hand.
        if (_running)
            _clippingStencil->onEnter();
        // Comes last because setStencilClippingSize returns early unless the flag, the type and
        // the stencil are all in place.
        setStencilClippingSize();
    } else if (_clippingStencil) {
        if (_running)
            _clippingStencil->onExit();
        safeRelease(_clippingStencil);
    }
}

bool Layout::letsTouchReachChildren(const Vec2& point, const Camera* camera) const
{
    return !_clippingEnabled || hitTest(point, camera, nullptr);
}

// Clipping goes off under the old type and on again under the new one. If _clippingType changed
// first, going from STENCIL to SCISSOR would end at the type check in setClippingEnabled and the
// stencil would stay retained.
void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType)
        return;
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil)
        return;
    const Vec2 corners[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f),
                             Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Without the clear, the rectangle of an earlier content size would stay in the stencil beside
    // the new one.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

const Rect& Layout::getClippingRect()
{
    if (!_clippingRectDirty)
        return _clippingRect;

    // The node's own rectangle in world coordinates, from its origin (the
    // bottom left corner of its content).
    const Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    // Only the a and d terms are used, the x and y scale of an unrotated node: 100 by 50 at scale
    // 2 gives 200 by 100.
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float width = _contentSize.width * t.a;
    const float height = _contentSize.height * t.d;

    _clippingParent = nullptr;
    // The nearest clipping layout is enough, because its own rectangle is already cut to the
    // clipping layouts above it.
    for (Node* node = _parent; node; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout && layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    Rect rect(origin.x, origin.y, width, height);
    // Each side is compared using the uncut origin and size, so the cuts add up in any order. With
    // a parent of 0 to 100 on x, an origin at -20 and a width of 150, the left cut leaves 130,
    // overRight is 30, and the result runs from 0 to 100.
    if (_clippingParent) {
        const Rect parent = _clippingParent->getClippingRect();
        if (origin.x < parent.origin.x) {
            rect.origin.x = parent.origin.x;
            rect.size.width += origin.x - parent.origin.x;
        }
        const float overRight = origin.x + width - parent.getMaxX();
        if (overRight > 0.0f)
            rect.size.width -= overRight;
        const float overTop = origin.y + height - parent.getMaxY();
        if (overTop > 0.0f)
            rect.size.height -= overTop;
        if (origin.y < parent.origin.y) {
            rect.origin.y = parent.origin.y;
            rect.size.height += origin.y - parent.origin.y;
        }
        // A rectangle wholly outside the parent comes out negative: origin 120 and width 50
        // against a right edge of 100 gives 50 - 70 = -20, which becomes an empty width.
        rect.size.width = std::max(rect.size.width, 0.0f);
        rect.size.height = std::max(rect.size.height, 0.0f);
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_director)
        _director->pushModelView(_modelViewTransform);

    // The stencil, the children and the three steps share one queue, so the
    // steps run in this order whatever the global orders inside.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* manager = _stencilStateManager.get();
    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [manager] { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);
    // Visiting the children would not draw the stencil, so it is visited here, between the
    // manager's two steps that bracket its drawing.
    if (_clippingStencil)
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndSelf(renderer, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [manager] { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    if (_director)
        _director->popModelView();
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer)
        return;
    // Worked out anew each frame: the layout or any layout above it may have
    // moved since the last one.
    _clippingRectDirty = true;
    // A copy, which the command below captures by value: its function then keeps this visit's
    // rectangle even if _clippingRect is recomputed before the function runs.
    const Rect clipRect = getClippingRect();
    GLView* view = _director ? _director->getOpenGLView() : nullptr;
    ScissorStateManager* manager = _scissorStateManager.get();

    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [manager, view, clipRect] { manager->onBeforeVisit(view, clipRect); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [manager, view] { manager->onAfterVisit(view); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace ember::ui
