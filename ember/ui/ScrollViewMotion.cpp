// How a scroll view moves: drags of its own touches and of touches that began
// on its children, the release speed from the last few drag samples, the
// inertia glide, the auto-scroll with its ease-out and its braking past an
// edge, the spring back, and the scroll-to and jump-to operations.
#include <chrono>
#include <cmath>
#include <optional>

#include "ember/2d/Director.h"
#include "ember/base/Touch.h"
#include "ember/platform/Device.h"
#include "ember/platform/GLView.h"
#include "ember/ui/ScrollView.h"
#include "ember/ui/ScrollViewBar.h"

namespace ember::ui {

namespace {

// Drag samples kept for the release speed.
constexpr size_t kSamplesKept = 5;
// An inertia glide travels this share of the release speed (points per
// second taken as points).
constexpr float kInertiaMovementFactor = 0.7f;
// Past an edge the glide's clock runs 1 / factor times faster and, with
// bounce on, the way beyond the braking start shrinks by the factor.
constexpr float kBrakingFactor = 0.05f;
// In seconds.
constexpr float kBounceBackTime = 1.0f;
// In points. It keeps a rounding remainder at the end of a spring back from starting another one.
constexpr float kZeroTolerance = 0.0001f;
// 2^-23: the eased progress counts as finished this close to 1.
constexpr float kAutoScrollStopEpsilon = 1.1920929e-7f;

bool fuzzyIsZero(const Vec2& v)
{
    return std::fabs(v.x) <= kZeroTolerance && std::fabs(v.y) <= kZeroTolerance;
}

} // namespace

// NONE passes the vector through unchanged, just as BOTH does.
Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const
{
    switch (_direction) {
    case Direction::VERTICAL:
        return {0.0f, vector.y};
    case Direction::HORIZONTAL:
        return {vector.x, 0.0f};
    case Direction::NONE:
    case Direction::BOTH:
        break;
    }
    return vector;
}

// Drags, auto-scroll steps and jumps all move the container through here, which keeps the bars in
// step. The overshoot is read after the move so that the bars see the new position. A drag passes
// false for canStartBounceBack, because the content must not spring back under the finger.
void ScrollView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    const Vec2 adjusted = flattenVectorByDirection(delta);
    setInnerContainerPosition(getInnerContainerPosition() + adjusted);
    const Vec2 out = getHowMuchOutOfBoundary();
    forEachBar([&out](ScrollViewBar* bar) { bar->onScrolled(out); });
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

void ScrollView::scrollChildren(const Vec2& delta)
{
    // The edge tests and the scrolling event see the move unflattened; only
    // the move itself is flattened.
    Vec2 realMove = delta;
    if (_bounceEnabled) {
        // Dragging beyond an edge moves half as far.
        const Vec2 out = getHowMuchOutOfBoundary();
        if (out.x != 0.0f) realMove.x *= 0.5f;
        if (out.y != 0.0f) realMove.y *= 0.5f;
    } else {
        // The drag stops at the edges.
        realMove += getHowMuchOutOfBoundary(realMove);
    }

    // The four tests add the move to the present boundaries, so they must run before the container
    // moves; afterwards the move would count twice. The events wait until after it, so listeners
    // find the new position.
    const bool reachedBottom
        = realMove.y > 0.0f && _innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary;
    const bool reachedTop
        = realMove.y < 0.0f && _innerContainer->getTopBoundary() + realMove.y <= _topBoundary;
    const bool reachedRight
        = realMove.x < 0.0f && _innerContainer->getRightBoundary() + realMove.x <= _rightBoundary;
    const bool reachedLeft
        = realMove.x > 0.0f && _innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary;

    moveInnerContainer(realMove, false);

    if (!realMove.isZero()) dispatchEvent(ScrollviewEventType::SCROLLING, EventType::SCROLLING);
    if (reachedBottom) processScrollEvent(MoveDirection::BOTTOM, false);
    if (reachedTop) processScrollEvent(MoveDirection::TOP, false);
    if (reachedLeft) processScrollEvent(MoveDirection::LEFT, false);
    if (reachedRight) processScrollEvent(MoveDirection::RIGHT, false);
}

// --- touches -------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool pass = Layout::onTouchBegan(touch, event);
    // Layout's handler runs first, as _hit is read after it. A touch that interceptTouchEvent
    // already took over is skipped here, or the press would be handled twice.
    if (!_isInterceptTouch && _hit) handlePressLogic(touch);
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    // Cleared only after the test above, so that a release already handled for a child is not
    // repeated and the next touch starts afresh.
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    // A view without a direction ignores its children's touches and does not pass them on.
    if (_direction == Direction::NONE) return;

    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // This is the whole way since the child was pressed and serves only for the threshold.
        // handleMoveLogic moves by the latest step, so the content does not jump by the threshold
        // once it is passed.
        const Vec2 travelled = sender->getTouchBeganPosition() - location;
        float offsetInch = 0.0f;
        // Only travel along the scroll direction counts, so a sideways drag on a vertical view
        // leaves the child its touch.
        switch (_direction) {
        case Direction::HORIZONTAL:
            offsetInch = pointsToInches(Vec2(travelled.x, 0.0f));
            break;
        case Direction::VERTICAL:
            offsetInch = pointsToInches(Vec2(0.0f, travelled.y));
            break;
        case Direction::BOTH:
            offsetInch = pointsToInches(travelled);
            break;
        case Direction::NONE:
            break;
        }
        // Small moves leave the child in charge.
        if (offsetInch > _childFocusCancelOffsetInch) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELLED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A child that swallows the touch keeps it from the view's own handlers, so the flag must
        // be cleared here. Otherwise it stays set for onTouchEnded, which skips its release and
        // then clears it.
        if (sender->isSwallowTouches()) _isInterceptTouch = false;
        break;
    }
}

// Scales points to screen pixels and divides by the pixels per inch. At scale 2 and 160 dpi, 8
// points are 16 pixels or 0.1 inch. Without a GL view the scale counts as 1.
float ScrollView::pointsToInches(const Vec2& distance) const
{
    const GLView* view = _director ? _director->getOpenGLView() : Director::getInstance()->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const auto dpi = static_cast<float>(Device::getDPI());
    return Vec2(distance.x * scaleX / dpi, distance.y * scaleY / dpi).length();
}

// Only differences between two readings are used, so the clock's starting point does not matter.
int64_t ScrollView::nowInMilliseconds() const
{
    const Director* director = _director ? _director : Director::getInstance();
    const auto since
        = director ? director->now().time_since_epoch() : Director::Clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* current, Vec3* previous)
{
    // Without a hit camera, or when either point fails the hit test, the result is false and the
    // outputs stay untouched; callers then drop that step.
    if (!_hitCamera) return false;
    Vec2 hitCurrent, hitPrevious;
    if (!hitTest(touch->getLocation(), _hitCamera, &hitCurrent)) return false;
    if (!hitTest(touch->getPreviousLocation(), _hitCamera, &hitPrevious)) return false;
    *current = Vec3(hitCurrent.x, hitCurrent.y, 0.0f);
    *previous = Vec3(hitPrevious.x, hitPrevious.y, 0.0f);
    return true;
}

void ScrollView::handlePressLogic(Touch*)
{
    _bePressed = true;
    // A press halts a running glide where it stands, without sending AUTOSCROLL_ENDED.
    _autoScrolling = false;
    // The first sample is timed from the press, and clearing the lists keeps an earlier drag out
    // of the new release speed.
    _touchMovePreviousTimestamp = nowInMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    forEachBar([](ScrollViewBar* bar) { bar->onTouchBegan(); });
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    Vec3 current, previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous)) return;
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    scrollChildren(delta);
    // The sample is the finger's own step, not the halved or edge-limited move that scrollChildren
    // makes of it.
    gatherTouchMove(delta);
}

void ScrollView::gatherTouchMove(const Vec2& delta)
{
    // The two lists are parallel, one time for each displacement, so they must shrink and grow
    // together.
    while (_touchMoveDisplacements.size() >= kSamplesKept) {
        _touchMoveDisplacements.erase(_touchMoveDisplacements.begin());
        _touchMoveTimeDeltas.erase(_touchMoveTimeDeltas.begin());
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = nowInMilliseconds();
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Total way over total time: five steps of 10 points at 0.016 s each give 50 / 0.08 = 625 points
// per second. Samples that together take as long as the threshold or longer count as no fling, and
// a total of zero is caught before the division.
Vec2 ScrollView::calculateTouchMoveVelocity() const
{
    float total = 0.0f;
    for (float t : _touchMoveTimeDeltas) total += t;
    if (_touchMoveTimeDeltas.empty() || total == 0.0f || total >= _touchTotalTimeThreshold) return Vec2::ZERO;
    Vec2 distance;
    for (const Vec2& d : _touchMoveDisplacements) distance += d;
    return distance / total;
}

void ScrollView::handleReleaseLogic(Touch* touch)
{
    // The last move counts for the speed but does not move the container.
    Vec3 current, previous;
    // Its time also includes any rest before the finger lifted, so a drag that paused first comes
    // out slower or as no fling at all.
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous))
        gatherTouchMove(Vec2(current.x - previous.x, current.y - previous.y));

    _bePressed = false;
    // Spring back and glide share the same auto-scroll state, so only one can run; content past an
    // edge springs back first.
    const bool bounced = startBounceBackIfNeeded();
    if (!bounced && _inertiaScrollEnabled) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        if (!velocity.isZero()) startAttenuatingAutoScroll(velocity * kInertiaMovementFactor, velocity);
    }
    forEachBar([](ScrollViewBar* bar) { bar->onTouchEnded(); });
}

// --- auto-scroll -------------------------------------------------------------------

bool ScrollView::startBounceBackIfNeeded()
{
    if (!_bounceEnabled) return false;
    const Vec2 out = getHowMuchOutOfBoundary();
    // The overshoot is signed as the correction: adding it to the container's position brings the
    // content back to the edge, so it can serve directly as the way to move.
    if (fuzzyIsZero(out)) return false;
    startAutoScroll(out, kBounceBackTime, true);
    return true;
}

// Replaces any auto-scroll in progress. Positions are later computed from the start position and
// the whole delta rather than step by step, so both are fixed here.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated)
{
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = adjusted;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    const Vec2 current = getHowMuchOutOfBoundary();
    if (!fuzzyIsZero(current)) {
        // Marks a movement that begins outside, so that isNecessaryAutoScrollBrake does not take a
        // spring back for a glide that has just left the edge.
        _autoScrollCurrentlyOutOfBoundary = true;
        // Heading further beyond the edge it already stands past: brake from
        // the start.
        const Vec2 after = getHowMuchOutOfBoundary(adjusted);
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f) _autoScrollBraking = true;
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated)
{
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    // The fourth root makes the time grow slowly with speed: 80 points per second give the fourth
    // root of 16, or 2 seconds, and 1280 give 4 seconds.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// Updates state as well as answering, and is meant for one call per step. Once braking starts it
// lasts until startAutoScroll resets it. Movement that began outside without braking, such as a
// spring back, runs at normal speed.
bool ScrollView::isNecessaryAutoScrollBrake()
{
    if (_autoScrollBraking) return true;
    if (fuzzyIsZero(getHowMuchOutOfBoundary())) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    if (!_autoScrollCurrentlyOutOfBoundary) {
        // Just left the boundary.
        _autoScrollCurrentlyOutOfBoundary = true;
        _autoScrollBraking = true;
        _autoScrollBrakingStartPosition = getInnerContainerPosition();
        return true;
    }
    return false;
}

float ScrollView::getAutoScrollStopEpsilon() const
{
    return kAutoScrollStopEpsilon;
}

void ScrollView::update(float dt)
{
    Layout::update(dt);
    if (_autoScrolling) processAutoScrolling(dt);
}

void ScrollView::processAutoScrolling(float dt)
{
    const float brakingFactor = isNecessaryAutoScrollBrake() ? kBrakingFactor : 1.0f;
    // Braking makes time run 20 times faster here, so a step of 0.016 s counts as 0.32 s and the
    // glide soon ends.
    _autoScrollAccumulatedTime += dt * (1.0f / brakingFactor);

    // A glide of no length is over at once (and divides by nothing).
    float progress = _autoScrollTotalTime > 0.0f
        ? std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime)
        : 1.0f;
    if (_autoScrollAttenuate) {
        // Quintic ease-out.
        const float t = progress - 1.0f;
        // Most of the way is covered early: at half the time t is -0.5, its fifth power -0.03125,
        // and the progress already 0.96875.
        progress = t * t * t * t * t + 1.0f;
    }

    bool reachedEnd = std::fabs(progress - 1.0f) <= getAutoScrollStopEpsilon();
    Vec2 newPosition = _autoScrollStartPosition + _autoScrollTargetDelta * (reachedEnd ? 1.0f : progress);

    if (_bounceEnabled) {
        // With the factor 1 this gives newPosition back unchanged. While braking from 100, a
        // computed position of 140 becomes 100 + 40 * 0.05 = 102.
        newPosition = _autoScrollBrakingStartPosition
            + (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bounce the glide ends on the edge: the correction is added and the movement
        // counts as finished, whatever time is left.
        const Vec2 out = getHowMuchOutOfBoundary(newPosition - getInnerContainerPosition());
        if (!fuzzyIsZero(out)) {
            newPosition += out;
            reachedEnd = true;
        }
    }

    if (reachedEnd) {
        // Must come before the move below, which may start a spring back on the last step and set
        // the flag again. Clearing it afterwards would cancel that spring back.
        _autoScrolling = false;
        dispatchEvent(ScrollviewEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(newPosition - getInnerContainerPosition(), reachedEnd);
}

// Leaves the container where it is, sends no event and starts no spring back.
void ScrollView::stopAutoScroll()
{
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

// --- scroll-to and jump-to ------------------------------------------------------------

std::optional<Vec2> ScrollView::destinationOf(ScrollTarget target, const Vec2& percent) const
{
    const float W = _contentSize.width, H = _contentSize.height;
    const float w = _innerContainer->getContentSize().width, h = _innerContainer->getContentSize().height;
    const Vec2& at = getInnerContainerPosition();
    // The container's y is 0 with the content's bottom in view and H - h with its top in view; x
    // runs from 0 at the left to W - w at the right.
    const float top = H - h, right = W - w;
    const float percentX = -(w - W) * percent.x / 100.0f;
    // Vertical percent counts from the top. With H = 200 and h = 800, top is -600, so 0 gives
    // -600, 25 gives -450 and 100 gives 0. Horizontal percent counts from the left: W = 200, w =
    // 800 and 25 give -150.
    const float percentY = top - top * percent.y / 100.0f;

    // The corners and the percent of both axes need both axes.
    const bool both = _direction == Direction::BOTH;
    // Targets on one axis keep the other coordinate as it is now.
    switch (target) {
    case ScrollTarget::BOTTOM:
        return Vec2(at.x, 0.0f);
    case ScrollTarget::TOP:
        return Vec2(at.x, top);
    case ScrollTarget::LEFT:
        return Vec2(0.0f, at.y);
    case ScrollTarget::RIGHT:
        return Vec2(right, at.y);
    case ScrollTarget::TOP_LEFT:
        return both ? std::optional(Vec2(0.0f, top)) : std::nullopt;
    case ScrollTarget::TOP_RIGHT:
        return both ? std::optional(Vec2(right, top)) : std::nullopt;
    case ScrollTarget::BOTTOM_LEFT:
        return both ? std::optional(Vec2(0.0f, 0.0f)) : std::nullopt;
    case ScrollTarget::BOTTOM_RIGHT:
        return both ? std::optional(Vec2(right, 0.0f)) : std::nullopt;
    case ScrollTarget::PERCENT_VERTICAL:
        return Vec2(at.x, percentY);
    case ScrollTarget::PERCENT_HORIZONTAL:
        return Vec2(percentX, at.y);
    case ScrollTarget::PERCENT_BOTH:
        return both ? std::optional(Vec2(percentX, percentY)) : std::nullopt;
    }
    return std::nullopt;
}

void ScrollView::scrollTo(ScrollTarget target, const Vec2& percent, float timeInSec, bool attenuated)
{
    // A target that needs both axes does nothing in a view with another direction, and an
    // auto-scroll already running goes on.
    if (const std::optional<Vec2> destination = destinationOf(target, percent))
        startAutoScrollToDestination(*destination, timeInSec, attenuated);
}

void ScrollView::jumpTo(ScrollTarget target, const Vec2& percent)
{
    const std::optional<Vec2> destination = destinationOf(target, percent);
    if (!destination) return;
    // An auto-scroll still running would pull the container back to its own path at the next
    // update. It is stopped only once the destination is known, so a refused jump leaves it alone.
    _autoScrolling = false;
    // Passing true lets the content spring back if the destination lies past an edge.
    moveInnerContainer(*destination - getInnerContainerPosition(), true);
}

} // namespace ember::ui
