/*
 * A widget keeps its size and position in two forms, absolute values and fractions of the parent,
 * and the size and position types say which form rules when the parent changes. Entering a scene
 * or a parent's resize runs updateSizeAndPosition, which derives one form from the other; a
 * changed size then passes on to the child widgets through onSizeChanged. The look is driven by
 * the enabled, bright and highlighted flags, which end in the onPressStateChanged hooks. Cloning
 * builds an instance through a virtual factory, then copies properties, then children.
 */
#include "ember/ui/Widget.h"

#include <new>

#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/ui/LayoutComponent.h"
#include "ember/ui/WidgetUtils.h"

namespace ember::ui {

Widget* Widget::create()
{
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::~Widget()
{
    // Touch is switched off while the object is still a whole Widget.
    setTouchEnabled(false);
    // _focusedWidget outlives this widget, so it must not keep pointing at it.
    if (_focusedWidget == this)
        _focusedWidget = nullptr;
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    // The renderer comes first because the steps below use it: setBright calls the look hooks, and
    // ignoreContentAdaptWithSize may ask for the renderer's size.
    initRenderer();
    setBright(true);
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// --- state and look -------------------------------------------------------------

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    _bright = enabled;
    if (enabled) {
        // The style is set directly and the hook called at once, because setBrightStyle would
        // return early if the style were already NORMAL and leave the disabled look in place.
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright) {
        // NONE makes the stored style differ from NORMAL, so the next call cannot return early and
        // the look is refreshed even if it was NORMAL before.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL: onPressStateChangedToNormal(); break;
    case BrightStyle::HIGHLIGHT: onPressStateChangedToPressed(); break;
    case BrightStyle::NONE: break;
    }
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlight)
        return;
    // The flag is kept even while the widget is not bright, though the look then stays disabled.
    _highlight = highlighted;
    if (_bright)
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

// --- flipping -------------------------------------------------------------------------

void Widget::setFlippedX(bool flippedX)
{
    // The scale is read under the old flag and set again under the new one, so callers see the
    // same value before and after. With a scale of 2, flipping stores -2 in the node, and
    // getScaleX negates it back to 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX)
{
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

void Widget::setScale(float scale)
{
    // X and Y go through the widget's own setters to pick up the flip sign; Z has no flip and goes
    // straight to the base.
    setScaleX(scale);
    setScaleY(scale);
    ProtectedNode::setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

// --- size and position -------------------------------------------------------------

namespace {

// `value` / `whole` per axis, 0 where the whole is not positive.
Vec2 fractionOf(const Vec2& value, const Size& whole)
{
    return {whole.width > 0.0f ? value.x / whole.width : 0.0f, whole.height > 0.0f ? value.y / whole.height : 0.0f};
}

} // namespace

Size Widget::parentSize() const
{
    if (Widget* parent = getWidgetParent())
        return parent->getContentSize();
    // Without a parent the size is zero, which makes fractions 0 and percent sizes empty.
    return _parent ? _parent->getContentSize() : Size::ZERO;
}

// Changes the size in force but not _customSize, so a size taken from the renderer or the parent
// does not overwrite the requested one. An equal size returns early, which also ends the walk down
// the children.
void Widget::applyContentSize(const Size& size)
{
    if (size.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(size);
    onSizeChanged();
}

void Widget::setContentSize(const Size& size)
{
    if (size.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(size);
    // The request is remembered even when the renderer's size wins. Asking for 200 by 100 with a
    // 64 by 64 renderer leaves the content at 64 by 64, and ignoreContentAdaptWithSize(false)
    // later applies 200 by 100.
    _customSize = size;
    if (_ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    // Outside a running scene the fraction is left for onEnter to work out. In one, 200 by 100
    // inside a parent of 400 by 400 gives 0.5 and 0.25.
    if (!_usingLayoutComponent && _running)
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize());
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    // The layout component takes over percent sizes completely here; the widget's own _sizePercent
    // and _customSize stay untouched.
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    // Before the widget runs, only the fraction is stored and the old size stays; onEnter applies
    // the fraction if the size type is percent.
    if (_running) {
        const Size parent = parentSize();
        size = Size(parent.width * percent.x, parent.height * percent.y);
    }
    _customSize = size;
    applyContentSize(_ignoreSize ? getVirtualRendererSize() : size);
}

void Widget::setPosition(const Vec2& position)
{
    // The fraction follows the position only under a direct widget parent. Both sides of the
    // parent must be positive, otherwise both fractions become 0 and no division by zero occurs.
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& size = parent->getContentSize();
            _positionPercent = size.width > 0.0f && size.height > 0.0f
                                   ? Vec2(position.x / size.width, position.y / size.height)
                                   : Vec2::ZERO;
        }
    }
    ProtectedNode::setPosition(position.x, position.y);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    _positionPercent = percent;
    if (_running && _positionType == PositionType::PERCENT) {
        const Size parent = parentSize();
        setPosition(Vec2(parent.width * percent.x, parent.height * percent.y));
    }
}

void Widget::setPositionType(PositionType type)
{
    // Nothing moves yet: the new type takes effect at the next updateSizeAndPosition or
    // setPositionPercent.
    _positionType = type;
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (_ignoreSize == ignore)
        return;
    _ignoreSize = ignore;
    applyContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

float Widget::getLeftBoundary() const
{
    // Boundaries are in the parent's space and leave scale and rotation out. At x 100 with anchor
    // 0.5 and width 40, left is 80 and right is 120.
    return _position.x - _anchorPoint.x * _contentSize.width;
}

float Widget::getBottomBoundary() const
{
    return _position.y - _anchorPoint.y * _contentSize.height;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + _contentSize.width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + _contentSize.height;
}

void Widget::updateSizeAndPosition()
{
    updateSizeAndPosition(parentSize());
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    // An absolute size stays and its fraction is recomputed; a percent size does the reverse. When
    // the parent's width grows from 400 to 800, an absolute 200 keeps its width while its fraction
    // drops from 0.5 to 0.25, and a percent width of 0.5 grows from 200 to 400.
    if (_sizeType == SizeType::ABSOLUTE) {
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize);
    } else {
        _customSize = Size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
    }
    applyContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);

    Vec2 position = _position;
    if (_positionType == PositionType::ABSOLUTE) {
        _positionPercent = parentSize.width > 0.0f && parentSize.height > 0.0f
                               ? Vec2(_position.x / parentSize.width, _position.y / parentSize.height)
                               : Vec2::ZERO;
    } else {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    }
    setPosition(position);
}

void Widget::onSizeChanged()
{
    if (_usingLayoutComponent)
        return;
    // A copy: a child's update may change the child list.
    const Vector<Node*> children = _children;
    // Children that are not widgets are passed over, along with any widgets below them.
    for (Node* child : children)
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->updateSizeAndPosition(_contentSize);
}

// --- layout parameters and component ---------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter)
        return;
    // One parameter is kept for each layout type; a second of the same type replaces the first.
    // The one set last is in force.
    _layoutParameters.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return _layoutParameters.at(static_cast<int>(_layoutParameterType));
}

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::COMPONENT_NAME));
    if (component)
        return component;
    component = LayoutComponent::create();
    if (component && !addComponent(component))
        return nullptr;
    return component;
}

void Widget::refreshChildLayoutComponents()
{
    WidgetUtils::doLayout(this);
}

// --- tree --------------------------------------------------------------------------

Widget* Widget::getWidgetParent() const
{
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::getAncestorWidget(const Node* node)
{
    // The search starts at the parent, so the node itself is never the answer, and plain nodes on
    // the way up are skipped. getWidgetParent, in contrast, looks at the direct parent alone.
    for (const Node* ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent())
        if (auto* widget = dynamic_cast<const Widget*>(ancestor))
            return const_cast<Widget*>(widget);
    return nullptr;
}

// --- cloning -----------------------------------------------------------------------

Widget* Widget::clone()
{
    // The virtual factory gives the copy the model's own class, as WebView's override does.
    Widget* copy = createCloneInstance();
    if (!copy)
        return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance()
{
    return create();
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    // Only widget children are cloned, each with its own subtree; plain nodes are left out of the
    // copy.
    for (Node* child : model->getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* copy = widget->clone())
                addChild(copy);
}

void Widget::copyProperties(Widget* model)
{
    if (!model)
        return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // The size fields are written directly, because setContentSize would replace _customSize with
    // the size in force and could lose the model's request.
    _ignoreSize = model->_ignoreSize;
    ProtectedNode::setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    // The fresh copy is not running, so setPosition leaves the fraction copied just above
    // unchanged.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The model's getter returns the scale without its flip, and the flips follow below. A flipped
    // model with scale 2 gives the copy 2 first, then -2 in the node once setFlippedX runs.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    // Subclasses copy their own state here, with the common properties already in place.
    copySpecialProperties(model);

    // Parameters are cloned so that the two widgets share none. Each call also puts its type in
    // force, which is why the type is set again afterwards.
    for (const auto& [type, parameter] : model->_layoutParameters)
        setLayoutParameter(parameter->clone());
    // The model's parameter in force stays the one in force.
    if (model->getLayoutParameter())
        _layoutParameterType = model->_layoutParameterType;
}

// --- node overrides ------------------------------------------------------------------

void Widget::onEnter()
{
    // Size and position are brought in line with the parent before the base class enters; a layout
    // component does this work itself when in use.
    if (!_usingLayoutComponent)
        updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    abandonTouch();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Renderers are adapted just before the base class draws. A hidden widget returns above, so
    // its pending adaptation waits until it is shown.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

} // namespace ember::ui
