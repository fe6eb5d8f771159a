/*
 * Plays an interval action at a changed pace by reshaping the progress handed to it. The base
 * interval keeps the time and calls update, which bends t with the subclass's curve and the stored
 * rate, then passes it to the inner action's update. The inner action's own step is bypassed, so
 * its elapsed time does not advance. Init has to succeed before a start, since it sets both the
 * duration and _inner.
 */
#include "ember/2d/ActionEase.h"

#include <new>

#include "ember/2d/ActionCreate.h"
#include "ember/2d/ActionTweenFunctions.h"
#include "ember/base/Log.h"

namespace ember {

using detail::finishCreate;

// ---- ActionEase

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) return false;
    // The duration is read once here; a later change to the inner action's duration does not reach
    // the ease.
    ActionInterval::initWithDuration(action->getDuration());
    safeAssign(_inner, action);
    return true;
}

ActionEase::~ActionEase()
{
    safeRelease(_inner);
}

void ActionEase::startWithTarget(Node* target)
{
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop()
{
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    if (_inner) _inner->update(t);
}

ActionInterval* ActionEase::getInnerAction()
{
    return _inner;
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

// ---- EaseIn / EaseOut / EaseInOut

namespace {

template <typename Ease>
Ease* createEase(Ease* object, ActionInterval* action, float rate)
{
    return finishCreate(object, [&](Ease* ease) { return ease->initWithAction(action, rate); });
}

} // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return createEase(new (std::nothrow) EaseIn(), action, rate);
}

EaseIn* EaseIn::clone() const
{
    return _inner ? create(_inner->clone(), _rate) : nullptr;
}

// Inverting the rate bends the curve the other way: rate 2 becomes 0.5, so at t = 0.25 the reverse
// feeds 0.5 where this action feeds 0.0625.
EaseIn* EaseIn::reverse() const
{
    return _inner ? create(_inner->reverse(), 1.0f / _rate) : nullptr;
}

void EaseIn::update(float t)
{
    // _rate is read on each update, so setRate takes effect even during a run.
    if (_inner) _inner->update(tweenfunc::easeIn(t, _rate));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    return createEase(new (std::nothrow) EaseOut(), action, rate);
}

EaseOut* EaseOut::clone() const
{
    return _inner ? create(_inner->clone(), _rate) : nullptr;
}

EaseOut* EaseOut::reverse() const
{
    return _inner ? create(_inner->reverse(), 1.0f / _rate) : nullptr;
}

void EaseOut::update(float t)
{
    if (_inner) _inner->update(tweenfunc::easeOut(t, _rate));
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    return createEase(new (std::nothrow) EaseInOut(), action, rate);
}

EaseInOut* EaseInOut::clone() const
{
    return _inner ? create(_inner->clone(), _rate) : nullptr;
}

EaseInOut* EaseInOut::reverse() const
{
    return _inner ? create(_inner->reverse(), 1.0f / _rate) : nullptr;
}

void EaseInOut::update(float t)
{
    if (_inner) _inner->update(tweenfunc::easeInOut(t, _rate));
}

} // namespace ember
