// The widget's own touch handling: claiming a touch that lands on it, the
// pressed look while the finger stays on it, and the events and callbacks.
// Every handler holds a reference to the widget, and stops as soon as a
// callback has taken the widget off the stage or switched its touch off.
#include "ember/ui/Widget.h"

#include "ember/2d/Camera.h"
#include "ember/2d/TouchHandlerBinding.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Ref.h"
#include "ember/base/Touch.h"
#include "ember/ui/Layout.h"

namespace ember::ui {

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        if (!_touchListener) {
            _touchEnabled = false;
            return;
        }
        // The widget's own reference, given back by safeRelease when touch is switched off. The
        // early return above keeps a second switch-on from replacing a listener that is still
        // held.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        bindTouchHandlers(_touchListener, this);
        if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        safeRelease(_touchListener);
        _hit = false;
    }
}

void Widget::setSwallowTouches(bool swallow)
{
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const
{
    return _touchListener && _touchListener->isSwallowTouches();
}

// The rectangle is in the widget's own space, so a 100 by 40 widget is tested from (0, 0) to (100,
// 40), and its position, scale and rotation come in through the world-to-node transform.
bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec2* hitPoint) const
{
    Vec3 hit;
    const bool inside = isScreenPointInRect(point, camera, getWorldToNodeTransform(),
                                            Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height), &hit);
    if (hitPoint) *hitPoint = Vec2(hit.x, hit.y);
    return inside;
}

// Walks from the parent to the root and stops at the first node that refuses the point. The
// clipping flag is rebuilt on each call and covers just the layouts met before that stop.
bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    _affectByClipping = false;
    const Camera* camera = Camera::getVisitingCamera();
    // With no camera being visited, the one remembered for the touch in progress is used instead.
    if (!camera)
        camera = _hitCamera;
    for (Node* node = _parent; node; node = node->getParent()) {
        if (auto* layout = dynamic_cast<Layout*>(node); layout && layout->isClippingEnabled())
            _affectByClipping = true;
        if (!node->letsTouchReachChildren(point, camera))
            return false;
    }
    return true;
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* parent = getWidgetParent();
    if (!parent)
        return;
    KeepAlive keepParent(parent);
    // Lent for the length of the call, so that hit and clipping tests made by the parent's
    // interception see the touch through the camera it began under.
    parent->_hitCamera = _hitCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hitCamera = nullptr;
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // The default passes the touch on to the next widget parent with the sender unchanged, so it
    // climbs until there is no widget parent or an override keeps it.
    propagateTouchEvent(event, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    _hit = false;
    bool touchable = _visible && _enabled;
    // Widget ancestors must be enabled, while in the loop below every node above must be visible,
    // widget or not. Both loops stop at the first failure.
    for (Widget* ancestor = getAncestorWidget(this); touchable && ancestor; ancestor = getAncestorWidget(ancestor))
        touchable = ancestor->isEnabled();
    for (const Node* node = _parent; touchable && node; node = node->getParent())
        touchable = node->isVisible();
    if (touchable) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        // The clipping walk runs only for a point inside the widget's own rectangle. The camera is
        // stored because the later moves are tested through it.
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            _hitCamera = camera;
            _hit = true;
        }
    }
    if (!_hit)
        return false;

    KeepAlive keep(this);
    setHighlighted(true);
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
        // Answering false leaves the touch unclaimed, so no move or end of it follows for this
        // widget.
        if (!isStillTouchable())
            return _hit = false;
    }
    pushDownEvent();
    // Not simply true: the touch callback may have switched touch off or abandoned the touch, and
    // both clear the flag.
    return _hit;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    KeepAlive keep(this);
    _touchMovePosition = touch->getLocation();
    // The look follows the finger: sliding off clears it and sliding back restores it.
    // onTouchEnded reads this state to choose between release and cancel.
    setHighlighted(hitTest(_touchMovePosition, _hitCamera, nullptr));
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
        if (!isStillTouchable())
            return;
    }
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    KeepAlive keep(this);
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
        if (!isStillTouchable())
            return;
    }
    // Read after the parents were offered the end, so a container that cleared the highlight turns
    // the release into a cancel, and before the next line clears it. The end position is not hit
    // tested again; the last highlight state decides.
    const bool highlighted = _highlight;
    setHighlighted(false);
    _hit = false;
    if (highlighted)
        releaseUpEvent();
    else
        cancelUpEvent();
}

// Unlike the other handlers, this one does not offer the event to the widget parents.
void Widget::onTouchCancelled(Touch*, Event*)
{
    KeepAlive keep(this);
    setHighlighted(false);
    _hit = false;
    cancelUpEvent();
}

void Widget::reportTouch(TouchEventType type)
{
    KeepAlive keep(this);
    // From a copy: the callback may replace itself.
    if (const TouchCallback callback = _touchEventCallback)
        callback(this, type);
}

void Widget::pushDownEvent()
{
    reportTouch(TouchEventType::BEGAN);
}

void Widget::moveEvent()
{
    reportTouch(TouchEventType::MOVED);
}

// The order is focus, ENDED, then click, so the touch callback already finds the focus moved.
void Widget::releaseUpEvent()
{
    KeepAlive keep(this);
    if (_focusEnabled && _focusedWidget != this)
        dispatchFocusEvent(_focusedWidget, this);
    reportTouch(TouchEventType::ENDED);
    // A callback that took the widget off the stage ended its part in the
    // touch: the click is not run on it.
    if (!_running)
        return;
    if (const ClickCallback callback = _clickEventCallback)
        callback(this);
}

void Widget::cancelUpEvent()
{
    reportTouch(TouchEventType::CANCELLED);
}

// Does nothing without a claimed touch. Otherwise the pressed look goes and no CANCELLED is
// reported, so a caller that wants one must send it itself.
void Widget::abandonTouch()
{
    if (!_hit)
        return;
    _hit = false;
    _hitCamera = nullptr;
    setHighlighted(false);
    // The end of that touch must not reach the widget should it come back
    // before the finger lifts.
    if (_touchListener)
        _touchListener->clearClaimedTouches();
}

} // namespace ember::ui
