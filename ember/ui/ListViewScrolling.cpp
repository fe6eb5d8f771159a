// A list's scrolling by its items: where an item stands, which item is
// closest to a point, scrolling to an item, and magnetic snapping, which
// lets an inertia glide or a release end with an item at the magnetic point
// and lets the first and last items rest there instead of at the edges.
#include "ember/ui/ListView.h"

namespace ember::ui {

// Fractions run from the lower left corner, so TOP has y 1 and BOTTOM y 0. Callers apply the same
// pair to the view and to the item. BOTH_END gives the top left corner, the start of a row or a
// column.
Vec2 ListView::anchorOf(MagneticType type)
{
    switch (type) {
    case MagneticType::NONE:
        return {0.0f, 0.0f};
    case MagneticType::CENTER:
        return {0.5f, 0.5f};
    case MagneticType::BOTH_END:
        return {0.0f, 1.0f};
    case MagneticType::LEFT:
        return {0.0f, 0.5f};
    case MagneticType::RIGHT:
        return {1.0f, 0.5f};
    case MagneticType::TOP:
        return {0.5f, 1.0f};
    case MagneticType::BOTTOM:
        return {0.5f, 0.0f};
    }
    return {0.0f, 0.0f};
}

// Works in the inner container's coordinates, not the view's. The item must not be null.
Vec2 ListView::itemPosition(const Widget* item, const Vec2& anchor)
{
    const Size& size = item->getContentSize();
    return {item->getLeftBoundary() + size.width * anchor.x,
            item->getBottomBoundary() + size.height * anchor.y};
}

// The container position that puts the item's anchor point on the view's ratio point. With a view
// 400 wide and an item from 600 to 800, centre on centre gives -(700 - 200) = -500.
Vec2 ListView::destinationOf(const Widget* item, const Vec2& ratio, const Vec2& anchor) const
{
    const Vec2 viewPoint(_contentSize.width * ratio.x, _contentSize.height * ratio.y);
    return -(itemPosition(item, anchor) - viewPoint);
}

// Halves the index range, moving the farther end to the middle, until two neighbours remain, so it
// relies on the items standing in index order along the scroll axis. With item points at 0, 100,
// 200, 300 and 400 and a position of 130, the range goes from 0-4 to 0-2 to 1-2, and item 1 wins.
// A tie goes to the lower index.
Widget* ListView::getClosestItemToPosition(const Vec2& position, const Vec2& anchor) const
{
    if (_items.empty()) return nullptr;
    auto distance = [&](size_t i) { return position.distance(itemPosition(_items.at(i), anchor)); };
    size_t first = 0, last = _items.size() - 1;
    float firstDistance = distance(first), lastDistance = distance(last);
    while (last - first > 1) {
        const size_t middle = (first + last) / 2;
        if (firstDistance <= lastDistance) {
            last = middle;
            lastDistance = distance(last);
        } else {
            first = middle;
            firstDistance = distance(first);
        }
    }
    return _items.at(firstDistance <= lastDistance ? first : last);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& ratio, const Vec2& anchor) const
{
    // Subtracting the container's position turns a point of the view into container coordinates:
    // with the container at -300 and a view 400 wide, ratio 0.5 becomes 200 + 300 = 500.
    const Vec2& container = getInnerContainerPosition();
    const Vec2 target(_contentSize.width * ratio.x - container.x,
                      _contentSize.height * ratio.y - container.y);
    return getClosestItemToPosition(target, anchor);
}

Widget* ListView::getCenterItemInCurrentView() const
{
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void ListView::scrollToItem(std::ptrdiff_t index, const Vec2& ratio, const Vec2& anchor)
{
    scrollToItem(index, ratio, anchor, _scrollTime);
}

void ListView::scrollToItem(std::ptrdiff_t index, const Vec2& ratio, const Vec2& anchor, float timeInSec)
{
    // Pending item changes first, so that the item stands where it will.
    doLayout();
    // An index for which getItem() gives null starts no scroll.
    if (const Widget* item = getItem(index))
        startAutoScrollToDestination(destinationOf(item, ratio, anchor), timeInSec, true);
}

// --- magnetic snapping ------------------------------------------------------------

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The edges used by getHowMuchOutOfBoundary() depend on the type, so an amount worked out
    // under the old type no longer holds.
    markOutOfBoundaryDirty();
    startMagneticScroll();
}

void ListView::setMagneticAllowedOutOfBoundary(bool allowed)
{
    _magneticAllowedOutOfBoundary = allowed;
    markOutOfBoundaryDirty();
}

void ListView::startMagneticScroll()
{
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    const Vec2 anchor = anchorOf(_magneticType);
    const Vec2 magneticPosition
        = -getInnerContainerPosition() + Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    // The list is not empty here, so an item is found.
    const Widget* item = getClosestItemToPosition(magneticPosition, anchor);
    scrollToItem(getIndex(item), anchor, anchor, _scrollTime);
}

void ListView::handleReleaseLogic(Touch* touch)
{
    ScrollView::handleReleaseLogic(touch);
    // Neither a spring back nor a glide: snap from where the finger left it.
    if (!_autoScrolling) startMagneticScroll();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(deltaMove);
        // A glide that ends inside the edges ends on an item.
        if (getHowMuchOutOfBoundary(adjusted).isZero()) {
            // A container moving right uncovers items on the left, so a positive x ends on the
            // LEFT; one moving up uncovers the lower items, hence BOTTOM for a positive y.
            MagneticType type = _magneticType;
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL)
                    type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
                else if (_direction == Direction::VERTICAL)
                    type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
            }
            const Vec2 anchor = anchorOf(type);
            const Vec2 magneticPosition = -getInnerContainerPosition()
                + Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
            // Moving the container by some amount moves the point under the magnetic spot the
            // opposite way. With CENTER, a view 400 wide, the container at -250 and a glide of
            // -130, the spot is at 450 and would end at 580. Among items centred at 100, 300, 500
            // and 700 the target is 500, so the glide becomes 450 - 500 = -50.
            const Widget* target = getClosestItemToPosition(magneticPosition - adjusted, anchor);
            adjusted = magneticPosition - itemPosition(target, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition)
{
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE
        || _magneticType == MagneticType::BOTH_END)
        return ScrollView::getHowMuchOutOfBoundary(addition);

    // Widen the edges so that the first and last items may rest at the
    // magnetic point.
    const Size& view = _contentSize;
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    Vec2 first, last;
    // "first" is the room added before the first item, "last" the room after the last one. In a
    // view 400 wide with items 200 wide, CENTER adds 100 at both ends, while LEFT adds 200 after
    // the last item only, since the first can reach the left edge anyway.
    switch (_magneticType) {
    case MagneticType::CENTER:
        first = Vec2(view.width - firstSize.width, view.height - firstSize.height) / 2.0f;
        last = Vec2(view.width - lastSize.width, view.height - lastSize.height) / 2.0f;
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        last = Vec2(view.width - lastSize.width, view.height - lastSize.height);
        break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM:
        first = Vec2(view.width - firstSize.width, view.height - firstSize.height);
        break;
    // The early return above already handled these two; they are listed to complete the switch.
    case MagneticType::NONE:
    case MagneticType::BOTH_END:
        break;
    }
    return outOfBoundaryAgainst(addition, _leftBoundary + first.x, _rightBoundary - last.x,
                                _topBoundary - first.y, _bottomBoundary + last.y);
}

} // namespace ember::ui
