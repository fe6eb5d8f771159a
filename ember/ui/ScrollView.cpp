/*
 * Sets up the scrolling view around its inner container and keeps the container's size, position,
 * events and scroll bars consistent. The container is a protected child of the view, and the child
 * and layout-type methods pass their calls on to it. Moves made here go through
 * setInnerContainerPosition, which marks the cached out-of-boundary amount stale before it reports
 * edges and calls listeners. Bars are built from the direction and the enabled flag, and are
 * replaced when the direction is set. Cloning copies the state in an order that keeps later steps
 * from undoing earlier ones.
 */
#include "ember/ui/ScrollView.h"

#include <algorithm>
#include <new>

#include "ember/ui/ScrollViewBar.h"
#include "ember/ui/ScrollViewContainer.h"

namespace ember::ui {

namespace {

constexpr int kInnerContainerZOrder = 1;
constexpr int kInnerContainerTag = 1;
// Above the container's order of 1, so the bars are drawn over the content.
constexpr int kScrollBarZOrder = 2;

} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    // The view's own drags are its own: its widget parent does not hear them.
    setPropagateTouchEvents(false);
}

ScrollView::~ScrollView()
{
    _scrollViewEventListener = nullptr;
    _scrollViewEventSelector = nullptr;
}

bool ScrollView::init()
{
    // The container used below is created in initRenderer, which the base initialiser has to have
    // run by now.
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    // Touches are for the view to handle as drags, so the container itself takes none.
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) initScrollBar();
    return true;
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    _innerContainer = ScrollViewContainer::create();
    if (!_innerContainer) return;
    _innerContainer->setColor(Color3B::WHITE);
    _innerContainer->setOpacity(255);
    // Lets a tint or fade of the container reach the content inside it.
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // It has to be a protected child: the view's own addChild forwards to the container and would
    // add the container to itself. This also keeps it out of getChildren.
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // Without this, update is not called each frame and an auto-scroll would not advance.
    scheduleUpdate();
}

// --- inner container ----------------------------------------------------------

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return _innerContainer->getPosition();
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer->getContentSize();
}

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    // Only the top and right edges follow the view's size; the left and bottom ones are left as
    // they are.
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size& inner = _innerContainer->getContentSize();
    // The container grows to fill the view but does not shrink: a 100 x 500 container in a 200 x
    // 300 view becomes 200 x 500.
    _innerContainer->setContentSize(
        Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
    // Returns to the top left of the content, for a container anchored at its bottom left: with
    // heights 300 and 500, y is -200 and the container's top meets the view's top at 300.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    const Vec2 out = getHowMuchOutOfBoundary();
    forEachBar([&](ScrollViewBar* bar) { bar->onScrolled(out); });
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size fitted(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    _innerContainer->setContentSize(fitted);

    // Keep the left and top edges where they are.
    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // An edge that is off the view's edge after the resize is put back on it, so an earlier scroll
    // offset is lost. A container 400 wide with anchor 0.5 gets x = 200, which puts its left edge
    // at 0; one 500 high with anchor 0 in a view 300 high gets y = -200.
    if (_innerContainer->getLeftBoundary() != 0.0f) position.x = anchor.x * fitted.width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        position.y = _contentSize.height - (1.0f - anchor.y) * fitted.height;
    setInnerContainerPosition(position);
    // With left and top edges aligned and a size no smaller than the view's, the container stands
    // beyond no edge, so the bars get a zero amount.
    forEachBar([](ScrollViewBar* bar) { bar->onScrolled(Vec2::ZERO); });
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    // Also ends the recursion when a listener sets the same position again from within the move
    // event.
    if (position.equals(_innerContainer->getPosition())) return;
    _innerContainer->setPosition(position);
    // Must come before the edge tests, which would otherwise read the amount cached for the old
    // position.
    _outOfBoundaryAmountDirty = true;

    if (_bounceEnabled) {
        // The amount has one sign per axis, so a given position counts as beyond at most one of
        // top and bottom and one of left and right.
        for (MoveDirection edge :
             {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT})
            if (isOutOfBoundary(edge)) processScrollEvent(edge, true);
    }

    // dispatchEvent is not used here because the legacy listener has no code for a move: the
    // number 9 means AUTOSCROLL_ENDED to it.
    KeepAlive keep(this);
    // The callback is copied first, so a listener that replaces it while running does not destroy
    // the function being executed.
    if (const ccScrollViewCallback callback = _scrollViewEventCallback)
        callback(this, EventType::CONTAINER_MOVED);
    if (const EventCallback callback = _eventCallback)
        callback(this, static_cast<int>(EventType::CONTAINER_MOVED));
}

// --- children --------------------------------------------------------------------

void ScrollView::addChild(Node* child)
{
    // The null test guards the reads of the child's order and tag; a null child is ignored.
    if (child) addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (child) addChild(child, localZOrder, child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const
{
    // Lookups see the content only; the container itself and the bars are protected children of
    // the view and are not found here.
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren()
{
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    // The pointer's target is not const even in a const method, so the cast is what selects the
    // const overload.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

size_t ScrollView::getChildrenCount() const
{
    return _innerContainer->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setLayoutType(Type type)
{
    // The type is kept on the container alone, and getLayoutType reads it back from there.
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer->getLayoutType();
}

void ScrollView::doLayout()
{
    _doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // In a row or column the next widget is looked for among the container's children; with other
    // types Widget's own search is used, passing over Layout's.
    const Type type = getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// --- boundaries and events ----------------------------------------------------------

Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition)
{
    return outOfBoundaryAgainst(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
}

Vec2 ScrollView::outOfBoundaryAgainst(const Vec2& addition, float left, float right, float top, float bottom)
{
    // A zero addition asks about the present position, and that answer is cached. The cache does
    // not record which edges it was measured against, so a caller that changes the edges has to
    // mark it dirty first.
    const bool zero = addition.isZero();
    if (zero && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;

    Vec2 out;
    // The result is the move that would close the gap. With view edges 0 and 300, a container
    // whose left edge is at 30 gives x = -30, and one whose right edge is at 250 gives x = 50.
    // Vertically, a top at 280 gives y = 20 and a bottom at 15 gives y = -15.
    if (_innerContainer->getLeftBoundary() + addition.x > left)
        out.x = left - (_innerContainer->getLeftBoundary() + addition.x);
    else if (_innerContainer->getRightBoundary() + addition.x < right)
        out.x = right - (_innerContainer->getRightBoundary() + addition.x);
    if (_innerContainer->getTopBoundary() + addition.y < top)
        out.y = top - (_innerContainer->getTopBoundary() + addition.y);
    else if (_innerContainer->getBottomBoundary() + addition.y > bottom)
        out.y = bottom - (_innerContainer->getBottomBoundary() + addition.y);

    // Amounts for a non-zero addition describe a move that has not happened, so they must not
    // replace the cached one.
    if (zero) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

bool ScrollView::isOutOfBoundary(MoveDirection edge)
{
    const Vec2 out = getHowMuchOutOfBoundary();
    switch (edge) {
    case MoveDirection::TOP:
        // Positive y is the push up needed when the content's top has dropped below the view's
        // top; the other edges follow the same sign rule.
        return out.y > 0.0f;
    case MoveDirection::BOTTOM:
        return out.y < 0.0f;
    case MoveDirection::LEFT:
        return out.x < 0.0f;
    case MoveDirection::RIGHT:
        return out.x > 0.0f;
    }
    return false;
}

void ScrollView::processScrollEvent(MoveDirection edge, bool bounce)
{
    // Edge events and bounce events share the edge order; bounces start at 5.
    const int code = static_cast<int>(edge) + (bounce ? 5 : 0);
    // One number serves both enums because they agree from 0 to 8: LEFT is 2, so it gives
    // SCROLL_TO_LEFT as 2 and BOUNCE_LEFT as 2 + 5 = 7.
    dispatchEvent(static_cast<ScrollviewEventType>(code), static_cast<EventType>(code));
}

// Takes two codes because the enums part after 8: AUTOSCROLL_ENDED is 9 for the legacy listener
// and 10 for the others.
void ScrollView::dispatchEvent(ScrollviewEventType legacyCode, EventType type)
{
    KeepAlive keep(this);
    // Target and member function are needed together; with either one null this channel is
    // skipped.
    if (_scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, legacyCode);
    if (const ccScrollViewCallback callback = _scrollViewEventCallback) callback(this, type);
    if (const EventCallback callback = _eventCallback) callback(this, static_cast<int>(type));
}

void ScrollView::addEventListener(const ccScrollViewCallback& callback)
{
    _scrollViewEventCallback = callback;
}

void ScrollView::addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector)
{
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

// --- scroll bars ----------------------------------------------------------------------

void ScrollView::setDirection(Direction direction)
{
    // Stored first because initScrollBar chooses the bars by it. The bars are new objects, so
    // width, colour and other settings made on the old ones have to be made again.
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

void ScrollView::initScrollBar()
{
    // NONE and BOTH pass both direction tests and get two bars. The null tests make a repeated
    // call harmless, as an existing bar is kept.
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar) addProtectedChild(_verticalScrollBar, kScrollBarZOrder);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar) addProtectedChild(_horizontalScrollBar, kScrollBarZOrder);
    }
}

void ScrollView::removeScrollBar()
{
    forEachBar([this](ScrollViewBar* bar) { removeProtectedChild(bar); });
    // Removal can free the bars, so the pointers are cleared at once; forEachBar and initScrollBar
    // go by them.
    _verticalScrollBar = nullptr;
    _horizontalScrollBar = nullptr;
}

void ScrollView::setScrollBarEnabled(bool enabled)
{
    // Enabling twice must not rebuild the bars, which would drop their settings.
    if (enabled == _scrollBarEnabled) return;
    if (_scrollBarEnabled) removeScrollBar();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) initScrollBar();
}

void ScrollView::setScrollBarWidth(float width)
{
    // The view keeps no copy of this or of the other bar settings below, so they affect only bars
    // that exist at the time of the call.
    forEachBar([width](ScrollViewBar* bar) { bar->setWidth(width); });
}

float ScrollView::getScrollBarWidth() const
{
    if (_verticalScrollBar) return _verticalScrollBar->getWidth();
    return _horizontalScrollBar ? _horizontalScrollBar->getWidth() : 0.0f;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    forEachBar([enabled](ScrollViewBar* bar) { bar->setAutoHideEnabled(enabled); });
}

void ScrollView::setScrollBarAutoHideTime(float seconds)
{
    forEachBar([seconds](ScrollViewBar* bar) { bar->setAutoHideTime(seconds); });
}

void ScrollView::setScrollBarColor(const Color3B& color)
{
    forEachBar([&color](ScrollViewBar* bar) { bar->setColor(color); });
}

void ScrollView::setScrollBarOpacity(uint8_t opacity)
{
    forEachBar([opacity](ScrollViewBar* bar) { bar->setOpacity(opacity); });
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& position)
{
    if (_verticalScrollBar) _verticalScrollBar->setPositionFromCorner(position);
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& position)
{
    if (_horizontalScrollBar) _horizontalScrollBar->setPositionFromCorner(position);
}

// --- cloning ---------------------------------------------------------------------------

Widget* ScrollView::createCloneInstance()
{
    return create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    Widget::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    // A model of another type leaves this view unchanged.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(model);
    // Rebuilds the bars under this view's own enabled flag; the model's flag is applied further
    // down.
    setDirection(model->_direction);
    // The size first: a new size re-pins the container's top edge, which
    // would undo the position.
    setInnerContainerSize(model->getInnerContainerSize());
    // Runs before the bounce flag and the callbacks are copied, so a fresh clone does not report
    // this move to the model's listeners.
    setInnerContainerPosition(model->getInnerContainerPosition());

    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _bePressed = model->_bePressed;
    _childFocusCancelOffsetInch = model->_childFocusCancelOffsetInch;
    if (model != this) {
        _touchMoveDisplacements = model->_touchMoveDisplacements;
        _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    }
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    // These fields describe one movement and are copied together, so a clone of a gliding view has
    // the same start, target and elapsed time.
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    // The clone reports to the same listeners as its model; they can tell the two apart by the
    // sender.
    _scrollViewEventListener = model->_scrollViewEventListener;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _scrollViewEventCallback = model->_scrollViewEventCallback;
    _eventCallback = model->_eventCallback;

    // Follows setDirection, so bars created at this point already match the model's direction.
    setScrollBarEnabled(model->_scrollBarEnabled);
    if (!_scrollBarEnabled) return;
    if (_direction != Direction::HORIZONTAL && model->_verticalScrollBar)
        setScrollBarPositionFromCornerForVertical(model->_verticalScrollBar->getPositionFromCorner());
    if (_direction != Direction::VERTICAL && model->_horizontalScrollBar)
        setScrollBarPositionFromCornerForHorizontal(model->_horizontalScrollBar->getPositionFromCorner());
    // A single width is copied, the vertical bar's if there is one, and given to each bar of the
    // clone.
    setScrollBarWidth(model->getScrollBarWidth());
    // Colour and auto-hide settings likewise come from one bar, the vertical one first, and go to
    // both. A model without bars yields white, no auto-hide and a time of 0.
    const ScrollViewBar* first
        = model->_verticalScrollBar ? model->_verticalScrollBar : model->_horizontalScrollBar;
    setScrollBarColor(first ? first->getColor() : Color3B::WHITE);
    setScrollBarAutoHideEnabled(first && first->isAutoHideEnabled());
    setScrollBarAutoHideTime(first ? first->getAutoHideTime() : 0.0f);
}

} // namespace ember::ui
