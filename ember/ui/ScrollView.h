// A layout that shows a larger inner container through its own clipped
// rectangle and lets the finger drag it vertically, horizontally or both:
// children added to the view go into the container. A release keeps the
// content gliding (inertia), content pulled past an edge springs back when
// bounce is on, and the scroll-to and jump-to operations move it by code.
// Thin bars show which share of the content is visible.
//
// Events go out on up to three channels, in this order: a legacy listener
// (target and member function), the typed callback, and the widget's event
// callback with the event's number. The view holds a reference to itself
// while they run.
//
// The motion (touches, inertia, auto-scroll, bounce, scroll-to and jump-to)
// lives in ScrollViewMotion.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ember/ui/Layout.h"

namespace ember::ui {

class ScrollViewBar;

// The legacy listener's event codes (no code for a container move).
enum class ScrollviewEventType : int32_t
{
    SCROLL_TO_TOP = 0,
    SCROLL_TO_BOTTOM = 1,
    SCROLL_TO_LEFT = 2,
    SCROLL_TO_RIGHT = 3,
    SCROLLING = 4,
    BOUNCE_TOP = 5,
    BOUNCE_BOTTOM = 6,
    BOUNCE_LEFT = 7,
    BOUNCE_RIGHT = 8,
    AUTOSCROLL_ENDED = 9,
};

// A member function of the listener target; the target is not retained and
// must outlive its registration.
using SEL_ScrollViewEvent = void (Ref::*)(Ref* sender, ScrollviewEventType type);

class ScrollView : public Layout
{
public:
    enum class Direction : int32_t
    {
        NONE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        BOTH = 3,
    };

    // An edge of the view.
    enum class MoveDirection : int32_t
    {
        TOP = 0,
        BOTTOM = 1,
        LEFT = 2,
        RIGHT = 3,
    };

    enum class EventType : int32_t
    {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTOSCROLL_ENDED = 10,
    };

    using ccScrollViewCallback = std::function<void(Ref* sender, EventType type)>;

    static ScrollView* create();

    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override;

    // --- inner container ---------------------------------------------------
    Layout* getInnerContainer() const { return _innerContainer; }
    const Vec2& getInnerContainerPosition() const;
    // Moves the container (no event when it is already there); with bounce
    // on, reports the edges it now stands beyond.
    void setInnerContainerPosition(const Vec2& position);
    // Never smaller than the view; the left and top edges stay where they
    // are.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;

    // --- children: all act on the inner container ------------------------
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    size_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The inner container's layout type.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    // Only clears the view's own flag: the container lays itself out.
    void doLayout() override;

    // --- settings -----------------------------------------------------------
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

    // --- scroll bars ---------------------------------------------------------
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // Forwarded to each bar there is.
    void setScrollBarWidth(float width);
    // The vertical bar's, else the horizontal bar's, else 0.
    float getScrollBarWidth() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    void setScrollBarAutoHideTime(float seconds);
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(uint8_t opacity);
    // (distance of the bar from the view's edge, space left free at each end)
    // for the vertical bar, the other way round for the horizontal one.
    void setScrollBarPositionFromCornerForVertical(const Vec2& position);
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& position);
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // --- events ------------------------------------------------------------
    // Replaces the typed callback.
    virtual void addEventListener(const ccScrollViewCallback& callback);
    // The legacy listener; null clears it.
    void addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector);

    // --- motion (ScrollViewMotion.cpp) ---------------------------------------
    // Scroll-to operations glide for `timeInSec`, eased out when attenuated;
    // jump-to operations move at once. Percent 0 shows the top or left edge
    // of the content, 100 the bottom or right edge. The corner and "both"
    // operations need the direction BOTH.
    void scrollToBottom(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::BOTTOM, {}, timeInSec, attenuated);
    }
    void scrollToTop(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::TOP, {}, timeInSec, attenuated);
    }
    void scrollToLeft(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::LEFT, {}, timeInSec, attenuated);
    }
    void scrollToRight(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::RIGHT, {}, timeInSec, attenuated);
    }
    void scrollToTopLeft(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::TOP_LEFT, {}, timeInSec, attenuated);
    }
    void scrollToTopRight(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::TOP_RIGHT, {}, timeInSec, attenuated);
    }
    void scrollToBottomLeft(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::BOTTOM_LEFT, {}, timeInSec, attenuated);
    }
    void scrollToBottomRight(float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::BOTTOM_RIGHT, {}, timeInSec, attenuated);
    }
    void scrollToPercentVertical(float percent, float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::PERCENT_VERTICAL, Vec2(0.0f, percent), timeInSec, attenuated);
    }
    void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::PERCENT_HORIZONTAL, Vec2(percent, 0.0f), timeInSec, attenuated);
    }
    void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated)
    {
        scrollTo(ScrollTarget::PERCENT_BOTH, percent, timeInSec, attenuated);
    }
    void jumpToBottom() { jumpTo(ScrollTarget::BOTTOM, {}); }
    void jumpToTop() { jumpTo(ScrollTarget::TOP, {}); }
    void jumpToLeft() { jumpTo(ScrollTarget::LEFT, {}); }
    void jumpToRight() { jumpTo(ScrollTarget::RIGHT, {}); }
    void jumpToTopLeft() { jumpTo(ScrollTarget::TOP_LEFT, {}); }
    void jumpToTopRight() { jumpTo(ScrollTarget::TOP_RIGHT, {}); }
    void jumpToBottomLeft() { jumpTo(ScrollTarget::BOTTOM_LEFT, {}); }
    void jumpToBottomRight() { jumpTo(ScrollTarget::BOTTOM_RIGHT, {}); }
    void jumpToPercentVertical(float percent) { jumpTo(ScrollTarget::PERCENT_VERTICAL, Vec2(0.0f, percent)); }
    void jumpToPercentHorizontal(float percent)
    {
        jumpTo(ScrollTarget::PERCENT_HORIZONTAL, Vec2(percent, 0.0f));
    }
    void jumpToPercentBothDirection(const Vec2& percent) { jumpTo(ScrollTarget::PERCENT_BOTH, percent); }

    // Ends a running auto-scroll where it stands, without an event.
    virtual void stopAutoScroll();
    bool isAutoScrolling() const { return _autoScrolling; }
    // How far the container, moved by `addition`, would stand beyond the
    // edges; positive values push it back to the right or up.
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);

    // --- widget and node overrides ---------------------------------------
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void onEnter() override;
    // Steps the auto-scroll.
    void update(float dt) override;

    // A touch that began on a child becomes a drag of the view once it has
    // travelled this far.
    static constexpr float kChildFocusCancelOffsetInch = 7.0f / 160.0f;
    // Kept drag samples span at most this long for a release to have speed.
    static constexpr float kTouchTotalTimeThreshold = 0.5f;

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // --- bars ---
    virtual void initScrollBar();
    virtual void removeScrollBar();
    // Each bar there is, in the order vertical, horizontal.
    template <class F>
    void forEachBar(F&& f)
    {
        if (_verticalScrollBar) f(_verticalScrollBar);
        if (_horizontalScrollBar) f(_horizontalScrollBar);
    }

    // --- events ---
    bool isOutOfBoundary(MoveDirection edge);
    void processScrollEvent(MoveDirection edge, bool bounce);
    void dispatchEvent(ScrollviewEventType legacyCode, EventType type);
    void markOutOfBoundaryDirty() { _outOfBoundaryAmountDirty = true; }
    // The measure against the given edges, cached for a zero addition.
    Vec2 outOfBoundaryAgainst(const Vec2& addition, float left, float right, float top, float bottom);

    // --- motion (ScrollViewMotion.cpp) ---
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    virtual void moveInnerContainer(const Vec2& delta, bool canStartBounceBack);
    // One drag step.
    virtual void scrollChildren(const Vec2& delta);
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    bool startBounceBackIfNeeded();
    bool isNecessaryAutoScrollBrake();
    void processAutoScrolling(float dt);
    virtual float getAutoScrollStopEpsilon() const;

    // What the scroll-to and jump-to operations aim at.
    enum class ScrollTarget
    {
        BOTTOM,
        TOP,
        LEFT,
        RIGHT,
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        PERCENT_VERTICAL,
        PERCENT_HORIZONTAL,
        PERCENT_BOTH,
    };
    // The container position for the target; none for a corner or both
    // percentages unless the direction is BOTH.
    std::optional<Vec2> destinationOf(ScrollTarget target, const Vec2& percent) const;
    void scrollTo(ScrollTarget target, const Vec2& percent, float timeInSec, bool attenuated);
    // Lists lay out pending item changes first.
    virtual void jumpTo(ScrollTarget target, const Vec2& percent);

    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* current, Vec3* previous);
    void gatherTouchMove(const Vec2& delta);
    Vec2 calculateTouchMoveVelocity() const;
    // Milliseconds on the frame clock.
    int64_t nowInMilliseconds() const;
    // A distance in points as inches on this screen.
    float pointsToInches(const Vec2& distance) const;

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;

    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;

    bool _bePressed = false;
    float _childFocusCancelOffsetInch = kChildFocusCancelOffsetInch;

    // The most recent drag displacements and the time before each.
    std::vector<Vec2> _touchMoveDisplacements;
    std::vector<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = kTouchTotalTimeThreshold;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;

    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;

    Ref* _scrollViewEventListener = nullptr;
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ccScrollViewCallback _scrollViewEventCallback;
};

} // namespace ember::ui
