/*
 * Turns a list into pages by giving each page the view's size and resting page centres on the
 * view's centre. Container moves recompute the current page from what lies at the centre and pass
 * it to the optional indicator, whose dot count follows the item list. A release either snaps to
 * the nearest page or, when fast enough, steps to a neighbour.
 */
#include "ember/ui/PageView.h"

#include <algorithm>
#include <new>

#include "ember/ui/PageViewIndicator.h"
#include "ember/ui/WidgetUtils.h"

namespace ember::ui {

namespace {

constexpr int kIndicatorZOrder = 10000;
const Vec2 kCentre(0.5f, 0.5f);

} // namespace

PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool PageView::init()
{
    if (!ListView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    // The list is still empty, so this only records the type and starts no scroll.
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

// --- pages --------------------------------------------------------------------------

void PageView::remedyLayoutParameter(Widget* page)
{
    if (page) page->setContentSize(_contentSize);
    ListView::remedyLayoutParameter(page);
}

void PageView::setCurrentPageIndex(std::ptrdiff_t index)
{
    // Pending layout comes first, because the destination is computed from the page's present
    // boundaries.
    doLayout();
    if (const Widget* page = getItem(index)) {
        // A glide still running would carry the container away from the page again.
        stopAutoScroll();
        // moveInnerContainer() takes a distance, not a position; it also updates the current index
        // and the indicator.
        moveInnerContainer(destinationOf(page, kCentre, kCentre) - getInnerContainerPosition(), true);
    }
}

void PageView::scrollToPage(std::ptrdiff_t index, float timeInSec)
{
    if (!getItem(index)) return;
    // Set ahead of the glide so that callers see the target at once; each later
    // moveInnerContainer() recomputes it from the centred page.
    _currentPageIndex = index;
    scrollToItem(index, kCentre, kCentre, timeInSec);
}

void PageView::onItemListChanged()
{
    ListView::onItemListChanged();
    if (_indicator) _indicator->reset(static_cast<std::ptrdiff_t>(_items.size()));
}

void PageView::doLayout()
{
    // Only a dirty inner container needs the list's layout; otherwise clearing the general flag is
    // enough.
    if (!_innerContainerDoLayoutDirty) {
        _doLayoutDirty = false;
        return;
    }
    ListView::doLayout();
    // The pages may have moved under the centre, so the highlighted dot is placed after the
    // layout.
    if (_indicator) _indicator->indicate(centerPageIndex());
    _innerContainerDoLayoutDirty = false;
}

void PageView::refreshChildLayoutComponents()
{
    forceDoLayout();
    for (Widget* page : _items) WidgetUtils::doLayout(page);
}

// --- indicator ------------------------------------------------------------------------

void PageView::setIndicatorEnabled(bool enabled)
{
    // Asking for the present state changes nothing, so an existing indicator keeps its look.
    if (enabled == (_indicator != nullptr)) return;
    if (!enabled) {
        removeProtectedChild(_indicator);
        _indicator = nullptr;
        return;
    }
    _indicator = PageViewIndicator::create();
    if (!_indicator) return;
    _indicator->setDirection(_direction);
    addProtectedChild(_indicator, kIndicatorZOrder);
    // The dots must exist before indicate(), which ignores an index beyond them.
    _indicator->reset(static_cast<std::ptrdiff_t>(_items.size()));
    _indicator->indicate(_currentPageIndex);
    refreshIndicatorPosition();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor)
{
    _indicatorPositionAsAnchorPoint = anchor;
    refreshIndicatorPosition();
}

void PageView::refreshIndicatorPosition()
{
    if (_indicator)
        _indicator->setPosition(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                _contentSize.height * _indicatorPositionAsAnchorPoint.y);
}

void PageView::setDirection(Direction direction)
{
    ListView::setDirection(direction);
    // Replaces a place set earlier through setIndicatorPositionAsAnchorPoint(), so a custom one
    // has to be set after the direction. Any other direction keeps the place.
    if (direction == Direction::VERTICAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    else if (direction == Direction::HORIZONTAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    if (_indicator) {
        _indicator->setDirection(direction);
        refreshIndicatorPosition();
    }
}

void PageView::onSizeChanged()
{
    ListView::onSizeChanged();
    // The indicator's position is stored in points, so it must be derived again from the
    // fractions: in a view of 480 by 320, (0.5, 0.1) gives (240, 32).
    refreshIndicatorPosition();
}

// --- motion ------------------------------------------------------------------------------

void PageView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    ListView::moveInnerContainer(delta, canStartBounceBack);
    // Read after the list has moved the container, since the centred page depends on its new
    // position.
    _currentPageIndex = centerPageIndex();
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

void PageView::handlePressLogic(Touch* touch)
{
    ListView::handlePressLogic(touch);
    if (!_isTouchBegin) {
        _currentPageIndex = centerPageIndex();
        _isTouchBegin = true;
    }
}

void PageView::handleReleaseLogic(Touch* touch)
{
    // The scroll view's release (not the list's: the page view decides
    // about snapping itself).
    ScrollView::handleReleaseLogic(touch);
    if (_items.empty()) return;

    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    if (velocity.length() < kFlickSpeed) {
        startMagneticScroll();
        return;
    }
    // Pages may have changed since the last move: the page the finger is on
    // then.
    if (!getItem(_currentPageIndex)) _currentPageIndex = centerPageIndex();
    const Widget* current = getItem(_currentPageIndex);
    // The way the container must still travel to centre the current page. If that page rests at
    // -400 and a drag left the container at -430, this is +30: a flick to the right has the same
    // sign and returns to the page, while a flick to the left goes on to the next one.
    const Vec2 towardsCurrent
        = flattenVectorByDirection(destinationOf(current, kCentre, kCentre) - getInnerContainerPosition());
    if (velocity.x * towardsCurrent.x > 0.0f || velocity.y * towardsCurrent.y > 0.0f) {
        // The flick points back at the current page.
        startMagneticScroll();
        return;
    }
    // Content moving left or up uncovers the page with the higher index. The clamp keeps a flick
    // past either end on the end page.
    const std::ptrdiff_t step = velocity.x < 0.0f || velocity.y > 0.0f ? 1 : -1;
    const auto last = static_cast<std::ptrdiff_t>(_items.size()) - 1;
    _currentPageIndex = std::clamp<std::ptrdiff_t>(_currentPageIndex + step, 0, last);
    scrollToItem(_currentPageIndex, kCentre, kCentre);
}

// --- cloning ---------------------------------------------------------------------------------

Widget* PageView::createCloneInstance()
{
    return create();
}

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    ListView::copySpecialProperties(model);
    _currentPageIndex = model->_currentPageIndex;
    _autoScrollStopEpsilon = model->_autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = model->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = model->_isTouchBegin;
    _eventCallback = model->_eventCallback;
    refreshIndicatorPosition();
}

} // namespace ember::ui
