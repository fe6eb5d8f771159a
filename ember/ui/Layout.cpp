/*
 * Collects changes in dirty flags and settles them when the layout is drawn: a child added or
 * removed, a new type or a new size marks the arrangement stale, and visit arranges the children
 * before it draws them plainly or through one of two clipping paths. The manager for the type is
 * made anew for an arranging pass and works on the children whose parameters addChild and
 * setLayoutType have supplied. The clipping stencil gets its enter, exit, camera mask and release
 * by hand.
 */
#include "ember/ui/Layout.h"

#include <new>

#include "ember/2d/DrawNode.h"
#include "ember/2d/Layer.h"
#include "ember/renderer/ScissorStateManager.h"
#include "ember/renderer/StencilStateManager.h"
#include "ember/ui/LayoutManager.h"
#include "ember/ui/Scale9Sprite.h"

namespace ember::ui {

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout()
    : _stencilStateManager(new (std::nothrow) StencilStateManager())
    , _scissorStateManager(new (std::nothrow) ScissorStateManager())
{
}

Layout::~Layout()
{
    safeRelease(_clippingStencil);
}

bool Layout::init()
{
    // The constructor cannot report a failed allocation, so both managers are checked here; create
    // then deletes the layout and returns null.
    if (!_stencilStateManager || !_scissorStateManager || !Widget::init())
        return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default choice when focus is passed in: the child nearest to the widget it comes from.
    // Callers may assign another function after init.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// --- children and arrangement -----------------------------------------------------

void Layout::addChild(Node* child)
{
    // Null is dropped here because the child is asked for its own order and tag. The work is done
    // in the overload that takes a tag.
    if (child)
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    // Does not pass through the tag overload, so the parameter and the dirty flag are handled here
    // as well.
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child)
{
    if (!child)
        return;
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
    // An existing parameter stays on the child, so it is still there if the layout type changes
    // back.
    case Type::ABSOLUTE: break;
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        // The cast gives null both for a missing parameter and for one of another kind, so one
        // test covers both. Switching from VERTICAL to HORIZONTAL keeps the children's parameters,
        // since both types read the linear kind.
        if (!dynamic_cast<LinearLayoutParameter*>(current))
            child->setLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(current))
            child->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    }
}

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    for (Node* child : _children)
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyTheLayoutParameterLackToChild(widget);
    _doLayoutDirty = true;
}

void Layout::forceDoLayout()
{
    // doLayout returns at once when nothing is marked, so the flag has to be raised first.
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL: return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE: return RelativeLayoutManager::create();
    case Type::ABSOLUTE: break;
    }
    // ABSOLUTE has no manager; doLayout takes null to mean that the children stay where they are.
    return nullptr;
}

void Layout::doLayout()
{
    if (!_doLayoutDirty)
        return;
    // The manager gets _children itself through getLayoutElements, so the order must be settled
    // before it runs.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager())
        manager->doLayout(this);
    // Cleared last, so marks set while the manager moves the children do not ask for another pass.
    _doLayoutDirty = false;
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    setStencilClippingSize();
    _doLayoutDirty = true;
    // The cached rectangle is derived from the size, so getClippingRect must work it out again.
    _clippingRectDirty = true;
    if (_backGroundImage)
        fitBackGroundImage();
    if (_colorRender)
        _colorRender->setContentSize(_contentSize);
    if (_gradientRender)
        _gradientRender->setContentSize(_contentSize);
}

// --- node overrides -----------------------------------------------------------------

void Layout::onEnter()
{
    Widget::onEnter();
    if (_clippingStencil)
        _clippingStencil->onEnter();
    _doLayoutDirty = true;
    // The clipped rectangle also depends on the clipping layout above, which may be a different
    // one after the layout was moved to another parent.
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil)
        _clippingStencil->onExit();
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden layout returns before doLayout, so its pending arrangement waits until it is shown
    // or forced.
    if (!_visible)
        return;
    adaptRenderers();
    // Must come before the drawing below, or the children would be drawn at their old places for
    // this frame.
    doLayout();
    if (!_clippingEnabled)
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
    else if (_clippingType == ClippingType::STENCIL)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else
        scissorClippingVisit(renderer, parentTransform, parentFlags);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil)
        _clippingStencil->setCameraMask(mask, applyChildren);
}

// --- cloning --------------------------------------------------------------------------

Widget* Layout::createCloneInstance()
{
    return create();
}

void Layout::copySpecialProperties(Widget* model)
{
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout)
        return;
    // The nine-slice flag goes first so that setBackGroundImage already loads in the right mode;
    // the insets are passed on after it. A model without an image has an empty name, which
    // setBackGroundImage ignores.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    // Creates the colour renderer, if the type has one; the colour, opacity and vector setters
    // below then update it in place.
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_color);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_colorOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

} // namespace ember::ui
