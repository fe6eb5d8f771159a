/*
 * Turns frame time into progress and distributes it over composed actions. ActionInterval::step
 * adds up the deltas and calls update with a value from 0 to 1; Sequence, Spawn and Repeat
 * override update to map that value onto their children, while RepeatForever overrides step and
 * passes the raw delta on. Containers hold references to their children and release them in their
 * destructors. A container must be initialised with valid children and started before it is
 * updated, because starting resets the round and child bookkeeping that update depends on.
 */
#include "ember/2d/ActionInterval.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "ember/2d/ActionCreate.h"
#include "ember/2d/ActionInstant.h"
#include "ember/base/Log.h"

namespace ember {

using detail::finishCreate;

// ---- ActionInterval

bool ActionInterval::initWithDuration(float duration)
{
    // fmaxf would turn a NaN into FLT_EPSILON; keep it NaN.
    _duration = duration < FLT_EPSILON ? FLT_EPSILON : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    // The reset is repeated here, not just at init, so that one object can be run again;
    // RepeatForever restarts its inner action this way.
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt)
{
    float progress;
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
        progress = 0.0f;
    } else {
        // _elapsed may run past _duration and is left unclamped: RepeatForever reads the excess to
        // carry it into the next round.
        _elapsed += dt;
        progress = _elapsed / _duration;
    }

    // A NaN fails both range comparisons and would reach update as it is, so it is caught first
    // and treated as the end.
    if (std::isnan(progress) || progress >= 1.0f) progress = 1.0f;
    else if (progress <= 0.0f) progress = 0.0f;

    update(progress);
}

// ---- Sequence

Sequence* Sequence::createWithVariableList(FiniteTimeAction* const* actions, std::size_t count)
{
    if (!actions || count == 0 || !actions[0]) return nullptr;

    FiniteTimeAction* result = actions[0];
    std::size_t i = 1;
    // A lone action is paired with an empty one, so the caller still gets a Sequence with two
    // children.
    if (i >= count || !actions[i]) return createWithTwoActions(result, ExtraAction::create());
    for (; i < count && actions[i]; ++i) {
        result = createWithTwoActions(result, actions[i]);
        if (!result) return nullptr;
    }
    // The cast holds because the loop ran at least once, so result is a Sequence built here and
    // not the caller's first action.
    return static_cast<Sequence*>(result);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return finishCreate(new (std::nothrow) Sequence(),
                        [&](Sequence* s) { return s->initWithTwoActions(first, second); });
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (!first || !second) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    ActionInterval::initWithDuration(first->getDuration() + second->getDuration());
    // Retain the new children before releasing the old ones; if they are the same objects, the
    // reverse order could destroy them.
    first->retain();
    second->retain();
    safeRelease(_actions[0]);
    safeRelease(_actions[1]);
    _actions[0] = first;
    _actions[1] = second;
    return true;
}

Sequence::~Sequence()
{
    safeRelease(_actions[0]);
    safeRelease(_actions[1]);
}

Sequence* Sequence::clone() const
{
    if (!_actions[0] || !_actions[1]) return nullptr;
    // Both clones or none: a missing second clone must not shrink the copy.
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    if (!_actions[0] || !_actions[1]) return nullptr;
    // The order is swapped as well as each child reversed: (a, b) becomes (b reversed, a
    // reversed). A child that returns null makes initWithTwoActions refuse the pair.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // Durations 1 and 3 give a split of 0.25. At the minimum duration _split is not recomputed;
    // from its initial 0, the first update goes straight to the second child, after playing the
    // first to its end.
    if (_duration > FLT_EPSILON) _split = _actions[0]->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _last = -1;
}

void Sequence::stop()
{
    // Children are started one at a time by update, so just the one updated last needs stopping;
    // at -1 neither has been started.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    int found;
    float childProgress;

    if (t < _split) {
        found = 0;
        childProgress = _split != 0.0f ? t / _split : 1.0f;
        if (_last == 1) {
            // Time went backwards: rewind the second child.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // With a split of 0.25, t = 0.5 gives the second child (0.5 - 0.25) / 0.75, about 0.33. A
        // split of 1 would divide by zero, so that child goes directly to its end.
        childProgress = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first child never ran: play it to its end before the second.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last update of the first child probably fell short of its end, so it is
            // completed before the second one starts.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }

    FiniteTimeAction* child = _actions[found];
    // An instant child that has run, or a finished repeat, is not run again.
    if (found == _last && child->isDone()) return;
    // Starting on a change of child lets the second child begin from the state in which the first
    // left the node.
    if (found != _last) child->startWithTarget(_target);
    child->update(childProgress);
    _last = found;
}

// ---- Spawn

Spawn* Spawn::createWithVariableList(FiniteTimeAction* const* actions, std::size_t count)
{
    if (!actions || count == 0 || !actions[0]) return nullptr;

    FiniteTimeAction* result = actions[0];
    std::size_t i = 1;
    if (i >= count || !actions[i]) return createWithTwoActions(result, ExtraAction::create());
    for (; i < count && actions[i]; ++i) {
        result = createWithTwoActions(result, actions[i]);
        if (!result) return nullptr;
    }
    return static_cast<Spawn*>(result);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    return finishCreate(new (std::nothrow) Spawn(),
                        [&](Spawn* s) { return s->initWithTwoActions(first, second); });
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (!first || !second) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }

    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    ActionInterval::initWithDuration(d1 > d2 ? d1 : d2);

    FiniteTimeAction* one = first;
    FiniteTimeAction* two = second;
    // Durations 3 and 1 give a spawn of 3, with the second action followed by a delay of 2. Equal
    // lengths matter because update hands the same t to both children.
    if (d1 > d2) two = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    else if (d1 < d2) one = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    if (!one || !two) return false;

    one->retain();
    two->retain();
    safeRelease(_one);
    safeRelease(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn()
{
    safeRelease(_one);
    safeRelease(_two);
}

Spawn* Spawn::clone() const
{
    if (!_one || !_two) return nullptr;
    // The held children already include any padding, so the copies bring it along.
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    if (!_one || !_two) return nullptr;
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    if (_one) _one->stop();
    if (_two) _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    if (_one) _one->update(t);
    if (_two) _two->update(t);
}

// ---- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    return finishCreate(new (std::nothrow) Repeat(),
                        [&](Repeat* r) { return r->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (!action) return false;
    ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    safeAssign(_innerAction, action);
    // Remembered because an extra update of an instant action would run its work again; update
    // checks this flag before feeding partial progress.
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat::~Repeat()
{
    safeRelease(_innerAction);
}

Repeat* Repeat::clone() const
{
    return create(_innerAction ? _innerAction->clone() : nullptr, _times);
}

Repeat* Repeat::reverse() const
{
    return create(_innerAction ? _innerAction->reverse() : nullptr, _times);
}

bool Repeat::isDone() const
{
    // Completion follows the rounds actually played, not the elapsed time, which rounding could
    // bring to the end at a different moment.
    return _total == _times;
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    // _nextDt is the progress at which the current round ends: an inner duration of 2 repeated 3
    // times gives 2 / 6, about 0.33.
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    const float share = _innerAction->getDuration() / _duration;
    if (t >= _nextDt) {
        // One long frame may cross several boundaries, so each round is finished and restarted in
        // turn. An instant action of duration 0 has a share of 0, which keeps the boundary at 0
        // and runs all rounds on the first update.
        while (t >= _nextDt && _total < _times) {
            _innerAction->update(1.0f);
            ++_total;
            _innerAction->stop();
            _innerAction->startWithTarget(_target);
            _nextDt = share * static_cast<float>(_total + 1);
        }

        // Float error may leave the last boundary above 1: finish at the end.
        if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
            _innerAction->update(1.0f);
            ++_total;
        }

        if (!_actionInstant) {
            // The loop restarts the inner action even after the final round, so it is stopped once
            // more here.
            if (_total == _times) _innerAction->stop();
            else _innerAction->update(t - (_nextDt - share));
        }
    } else {
        // Scales overall progress to progress within the round: with 3 rounds, t = 0.6 gives 1.8,
        // of which 0.8 is kept.
        _innerAction->update(std::fmod(t * static_cast<float>(_times), 1.0f));
    }
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return finishCreate(new (std::nothrow) RepeatForever(),
                        [&](RepeatForever* r) { return r->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    // No duration is set for the repeat itself; its step works from the inner action's duration
    // and isDone stays false.
    safeAssign(_innerAction, action);
    return true;
}

RepeatForever::~RepeatForever()
{
    safeRelease(_innerAction);
}

RepeatForever* RepeatForever::clone() const
{
    return create(_innerAction ? _innerAction->clone() : nullptr);
}

RepeatForever* RepeatForever::reverse() const
{
    return create(_innerAction ? _innerAction->reverse() : nullptr);
}

bool RepeatForever::isDone() const
{
    return false;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;

    const float innerDuration = _innerAction->getDuration();
    float overshoot = _innerAction->getElapsed() - innerDuration;
    // With an inner duration of 1 and 2.5 elapsed, the overshoot is 1.5; whole rounds are dropped
    // and 0.5 remains for the new round.
    if (overshoot > innerDuration) overshoot = std::fmod(overshoot, innerDuration);
    _innerAction->startWithTarget(_target);
    // The first step of a restart runs at progress 0; then carry the overshoot.
    _innerAction->step(0.0f);
    // Without the zero step before it, the restarted action would take this as its first tick and
    // discard the overshoot.
    _innerAction->step(overshoot);
}

// ---- DelayTime

DelayTime* DelayTime::create(float duration)
{
    return finishCreate(new (std::nothrow) DelayTime(),
                        [&](DelayTime* d) { return d->initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

// Nothing to apply: the inherited step still counts the time, and that alone makes the delay end.
void DelayTime::update(float)
{
}

} // namespace ember
