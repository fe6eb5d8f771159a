/*
 * Implements the two touch listener kinds. Both leave the base callback empty and expose one
 * public callback per touch phase instead. The one-by-one kind also keeps a list of claimed
 * touches, with one reference held per entry until it is removed, cleared or the listener is
 * destroyed.
 */
#include "ember/base/EventListenerTouch.h"

#include <algorithm>

#include "ember/base/Touch.h"

namespace ember {

// --- one by one -------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    return createListener<EventListenerTouchOneByOne>();
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne()
{
    clearClaimedTouches();
}

bool EventListenerTouchOneByOne::init()
{
    // No base callback is given, so getOnEvent is empty for this kind; touches have to be
    // delivered through the public callbacks.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // Without onTouchBegan nothing could ever be claimed.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The copy gets its own entry and its own reference for each claimed touch, so either listener
    // can drop its claims without affecting the other.
    for (Touch* touch : _claimedTouches) copy->addClaimedTouch(touch);
    copy->_needSwallow = _needSwallow;
    return copy;
}

bool EventListenerTouchOneByOne::hasClaimedTouch(const Touch* touch) const
{
    // Matches by address, not by touch ID.
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), touch) != _claimedTouches.end();
}

void EventListenerTouchOneByOne::addClaimedTouch(Touch* touch)
{
    if (!touch) return;
    touch->retain();
    // Duplicates are not filtered: a touch added twice has two entries and two references, and
    // needs two removals.
    _claimedTouches.push_back(touch);
}

void EventListenerTouchOneByOne::removeClaimedTouch(Touch* touch)
{
    auto it = std::find(_claimedTouches.begin(), _claimedTouches.end(), touch);
    // A touch that was not claimed, or null, is left alone, so each release matches an earlier
    // retain.
    if (it == _claimedTouches.end()) return;
    // The entry goes first, because the release may destroy the touch.
    _claimedTouches.erase(it);
    touch->release();
}

void EventListenerTouchOneByOne::clearClaimedTouches()
{
    // Swap first: releasing may run destructors, never re-enter this list.
    std::vector<Touch*> claimed;
    claimed.swap(_claimedTouches);
    for (Touch* touch : claimed) touch->release();
}

// --- all at once ------------------------------------------------------------

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    return createListener<EventListenerTouchAllAtOnce>();
}

bool EventListenerTouchAllAtOnce::init()
{
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // A single callback for any phase makes the listener usable.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    auto* copy = create();
    if (!copy) return nullptr;
    // Only the callbacks are copied; this kind keeps no record of claimed touches.
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

} // namespace ember
