/*
 * Runs per-frame callbacks and interval timers in one pass per call of update: the negative, zero
 * and positive priority lists, then the timer entries in insertion order, then the functions
 * queued by other threads. The lists own the entries, and two hash tables lead from a target's
 * address to its place in them. Callbacks may add and remove entries while the pass runs, so
 * removal is deferred: per-frame entries are only marked while _updateLocked is set, and the timer
 * entry whose turn it is stays until its timers are done.
 */
#include "ember/base/Scheduler.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "ember/base/RefArray.h"

namespace ember {

namespace {

constexpr size_t kInitialTimerCapacity = 10;
constexpr size_t kQueuedFunctionsReserve = 30;

} // namespace

// Timer ----------------------------------------------------------------------

void Timer::setupTimerWithInterval(float seconds, uint32_t repeat, float delay)
{
    // Tells advance that the clock has not started; the dt of that first call is dropped.
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    // The count is of firings after the first: repeat 2 fires three times, since advance stops
    // once _timesExecuted exceeds it, and repeat 0 fires once.
    _runForever = repeat == kRepeatForever;
    _timesExecuted = 0;
}

void Timer::advance(float dt)
{
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    // The delayed firing counts as an execution, and the time beyond the delay carries over: with
    // delay 2, interval 1 and 3.5 elapsed, it fires with 2, then once with 1, and keeps 0.5.
    if (_useDelay) {
        if (_elapsed < _delay) return;
        fire(_delay);
        _elapsed -= _delay;
        ++_timesExecuted;
        _useDelay = false;
        if (_aborted) return;
        if (!_runForever && _timesExecuted > _repeat) {
            unscheduleSelf();
            return;
        }
    }

    // A zero interval fires once per call with all the time gathered. Otherwise one long frame is
    // caught up in steps: interval 0.5 and 1.25 elapsed fire twice and leave 0.25. The step is
    // fixed here, so an interval changed by the callback counts from the next call.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= step) {
        fire(step);
        if (_aborted) return;
        // A step too small to change the sum (or an infinite sum) would never
        // run down: fire once and start afresh instead of spinning.
        const float remaining = _elapsed - step;
        _elapsed = remaining < _elapsed ? remaining : 0.0f;
        ++_timesExecuted;
        if (!_runForever && _timesExecuted > _repeat) {
            unscheduleSelf();
            return;
        }
        // With interval 0 and dt 0 the step is 0, and the loop condition would hold forever
        // without this exit.
        if (_elapsed <= 0.0f) return;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, uint32_t repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::fire(float dt)
{
    if (_target && _selector) (_target->*_selector)(dt);
}

// Removal goes through the scheduler, which drops the array's reference to this timer while
// advance is still running; the extra reference taken there keeps it alive until update releases
// it.
void TimerTargetSelector::unscheduleSelf()
{
    _scheduler->unscheduleSelector(_selector, _target);
}

// Scheduler: set-up ----------------------------------------------------------

Scheduler::Scheduler()
{
    _queuedFunctions.reserve(kQueuedFunctionsReserve);
}

Scheduler::~Scheduler()
{
    // A timer entry holds its array by plain pointer, so destroying the lists alone would not free
    // it.
    unscheduleEverything();
}

// Scheduler: timers ----------------------------------------------------------

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay,
                                 bool paused)
{
    if (!selector || !target) return;

    auto found = _timerTable.find(target);
    if (found == _timerTable.end()) {
        // Appended at the end, so an entry made by a callback during the timer part of a pass is
        // still reached in that pass, where its timers only start their clocks.
        auto place = _timerEntries.insert(_timerEntries.end(),
                                          TimerEntry{refArrayNew(kInitialTimerCapacity), target, 0, nullptr, false,
                                                     paused});
        found = _timerTable.emplace(target, place).first;
    }
    TimerEntry& entry = *found->second;

    for (ptrdiff_t i = 0; i < entry.timers->num; ++i) {
        auto* timer = static_cast<TimerTargetSelector*>(entry.timers->arr[i]);
        if (timer->getSelector() == selector) {
            timer->setInterval(interval);
            return;
        }
    }
    refArrayEnsureExtraCapacity(entry.timers, 1);

    auto* timer = new (std::nothrow) TimerTargetSelector();
    if (!timer) {
        if (entry.timers->num == 0 && _currentTarget != &entry) dropTimerEntry(found->second);
        return;
    }
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    refArrayAppendObject(entry.timers, timer);
    // The array took its own reference, so giving back the one from construction leaves it the
    // sole owner.
    timer->release();
}

void Scheduler::scheduleSelectorWithInterval(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    scheduleSelector(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Ref* target)
{
    if (!selector || !target) return;

    auto found = _timerTable.find(target);
    if (found == _timerTable.end()) return;
    TimerEntry& entry = *found->second;

    for (ptrdiff_t i = 0; i < entry.timers->num; ++i) {
        auto* timer = static_cast<TimerTargetSelector*>(entry.timers->arr[i]);
        if (timer->getSelector() != selector) continue;

        // The running advance() must outlive its own removal.
        if (timer == entry.currentTimer && !entry.currentTimerSalvaged) {
            timer->retain();
            entry.currentTimerSalvaged = true;
        }
        // Aborted while the array's reference still holds it, as the removal below may delete it.
        timer->abort();
        // The later timers move down one slot, so timerIndex steps back with them: when the timer
        // at index 1 removes itself, the index falls to 0 and the loop in update raises it to 1,
        // the next timer's new slot.
        refArrayRemoveObjectAtIndex(entry.timers, static_cast<size_t>(i), true);

        // Keep the running pass on the timer that moved into the gap.
        if (entry.timerIndex >= i) --entry.timerIndex;

        if (entry.timers->num == 0) {
            // update still holds this entry and its place in the list, so it is only flagged here
            // and dropped when its turn ends.
            if (_currentTarget == &entry)
                _currentTargetSalvaged = true;
            else
                dropTimerEntry(found->second);
        }
        return;
    }
}

// Uses the target only as a key and never follows it, since the object may already be gone.
void Scheduler::dropTimerEntry(TimerList::iterator place)
{
    if (_currentTarget == &*place) _currentTarget = nullptr;
    if (const auto found = tableEntryOf(place); found != _timerTable.end()) _timerTable.erase(found);
    refArrayFree(place->timers);
    _timerEntries.erase(place);
}

Scheduler::TimerTable::iterator Scheduler::tableEntryOf(TimerList::iterator place)
{
    // A forgotten target's entry is no longer in the table, and its address
    // may be a newcomer's by now.
    const auto found = _timerTable.find(place->target);
    return found != _timerTable.end() && found->second == place ? found : _timerTable.end();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const
{
    auto found = _timerTable.find(target);
    if (!selector || found == _timerTable.end()) return false;
    const RefArray* timers = found->second->timers;
    for (ptrdiff_t i = 0; i < timers->num; ++i)
        if (static_cast<TimerTargetSelector*>(timers->arr[i])->getSelector() == selector) return true;
    return false;
}

// Stays true for a target that removed its last timer from its own callback, until update drops
// the empty entry.
bool Scheduler::hasTimerEntry(const Ref* target) const
{
    return _timerTable.count(target) != 0;
}

// Scheduler: per-frame callbacks ---------------------------------------------

void Scheduler::registerPerFrame(std::function<void(float)> callback, Ref* target, int priority, bool paused)
{
    if (!target || !callback) return;

    auto found = _perFrameTable.find(target);
    if (found != _perFrameTable.end()) {
        // Compared with the target's own entry: comparing with the head of its
        // list would keep the old priority whenever the head's matched the new.
        PerFrameEntry& existing = *found->second.entry;
        // During a pass the entry cannot move to another place, so a new priority is not taken up.
        // In both cases the stored callback stays and the one passed in is discarded.
        if (_updateLocked || existing.priority == priority) {
            existing.markedForDeletion = false;
            existing.paused = paused;
            return;
        }
        dropPerFrameEntry(found);
    }

    PerFrameList* list = &_zeroList;
    auto position = _zeroList.end();
    if (priority != 0) {
        list = priority < 0 ? &_negativeList : &_positiveList;
        // Stops at the first higher priority, so equal ones keep their order of registration: a
        // new 3 in 1, 3, 5 goes just before the 5.
        position = std::find_if(list->begin(), list->end(),
                                [priority](const PerFrameEntry& entry) { return entry.priority > priority; });
    }
    auto entry = list->insert(position, PerFrameEntry{std::move(callback), target, priority, paused, false});
    _perFrameTable.emplace(target, PerFrameTableEntry{list, entry});
}

void Scheduler::cancelPerFrame(Ref* target)
{
    auto found = _perFrameTable.find(target);
    if (found == _perFrameTable.end()) return;
    if (_updateLocked)
        found->second.entry->markedForDeletion = true;
    else
        dropPerFrameEntry(found);
}

void Scheduler::dropPerFrameEntry(PerFrameTable::iterator found)
{
    // The callback goes last: what it captured may call back into us.
    auto callback = std::move(found->second.entry->callback);
    // The list goes first, because the place to erase is read from the table entry that the next
    // line destroys.
    found->second.list->erase(found->second.entry);
    _perFrameTable.erase(found);
}

bool Scheduler::hasPerFrameEntry(const Ref* target) const
{
    return _perFrameTable.count(target) != 0;
}

// Scheduler: removal and pausing ---------------------------------------------

void Scheduler::unscheduleTarget(Ref* target)
{
    if (!target) return;

    auto found = _timerTable.find(target);
    if (found != _timerTable.end()) {
        TimerEntry& entry = *found->second;
        // Clearing the array would otherwise free the timer whose advance is still on the stack;
        // update gives this reference back.
        if (entry.currentTimer && !entry.currentTimerSalvaged &&
            refArrayContainsObject(entry.timers, entry.currentTimer)) {
            entry.currentTimer->retain();
            entry.currentTimerSalvaged = true;
        }
        for (ptrdiff_t i = 0; i < entry.timers->num; ++i) static_cast<Timer*>(entry.timers->arr[i])->abort();
        refArrayRemoveAllObjects(entry.timers);

        if (_currentTarget == &entry)
            _currentTargetSalvaged = true;
        else
            dropTimerEntry(found->second);
    }

    cancelPerFrame(target);
}

void Scheduler::forgetTarget(Ref* target)
{
    // Must come first: it finds the entries through the tables that are erased from below.
    unscheduleTarget(target);
    // Still there only while a pass runs (a marked per-frame entry, or the
    // timer entry whose turn it is): the pass drops them itself.
    _perFrameTable.erase(target);
    _timerTable.erase(target);
}

void Scheduler::unscheduleFromPriority(int minPriority)
{
    // Targets are gathered first: removing one may free others through what
    // their callbacks captured.
    std::vector<Ref*> targets;
    targets.reserve(_timerEntries.size());
    // A forgotten target's entry is already empty (and its target may be
    // gone).
    for (auto place = _timerEntries.begin(); place != _timerEntries.end(); ++place)
        if (tableEntryOf(place) != _timerTable.end()) targets.push_back(place->target);
    // An earlier removal may have freed a later target in this vector; the pointers serve only as
    // lookup keys.
    for (Ref* target : targets) unscheduleTarget(target);

    targets.clear();
    // Marked entries are already cancelled (and a forgotten one's target may
    // be gone).
    if (minPriority < 0)
        for (const PerFrameEntry& entry : _negativeList)
            if (entry.priority >= minPriority && !entry.markedForDeletion) targets.push_back(entry.target);
    // A minimum of -5 takes negative entries from -5 up and all of the zero and positive ones; a
    // minimum of 3 takes only positive entries from 3 up.
    if (minPriority <= 0)
        for (const PerFrameEntry& entry : _zeroList)
            if (!entry.markedForDeletion) targets.push_back(entry.target);
    for (const PerFrameEntry& entry : _positiveList)
        if (entry.priority >= minPriority && !entry.markedForDeletion) targets.push_back(entry.target);
    for (Ref* target : targets) cancelPerFrame(target);
}

void Scheduler::unscheduleEverything()
{
    unscheduleFromPriority(INT_MIN);
}

// Paused timers keep their elapsed time, as advance is not called. update reads the timer flag
// once per turn, so a target paused by one of its own timers still has its remaining timers
// advanced in that pass.
void Scheduler::pauseTargetEntries(Ref* target)
{
    if (auto found = _timerTable.find(target); found != _timerTable.end()) found->second->paused = true;
    if (auto found = _perFrameTable.find(target); found != _perFrameTable.end()) found->second.entry->paused = true;
}

void Scheduler::resumeTargetEntries(Ref* target)
{
    if (auto found = _timerTable.find(target); found != _timerTable.end()) found->second->paused = false;
    if (auto found = _perFrameTable.find(target); found != _perFrameTable.end()) found->second.entry->paused = false;
}

// The two entries can hold different flags, as each takes its own at registration; the timer
// entry's wins. An unknown target counts as not paused.
bool Scheduler::isTargetPaused(const Ref* target) const
{
    if (auto found = _timerTable.find(target); found != _timerTable.end()) return found->second->paused;
    if (auto found = _perFrameTable.find(target); found != _perFrameTable.end()) return found->second.entry->paused;
    return false;
}

// Scheduler: the pass --------------------------------------------------------

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    if (!function) return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queuedFunctions.push_back(std::move(function));
}

void Scheduler::runPerFrameList(PerFrameList& list, float dt)
{
    // Entries are only marked while the pass runs, so the successor stays valid.
    for (auto it = list.begin(); it != list.end();) {
        // Taken before the callback, so an entry the callback inserts right behind this one waits
        // for the next pass.
        auto next = std::next(it);
        if (!it->paused && !it->markedForDeletion) it->callback(dt);
        it = next;
    }
}

void Scheduler::dropMarkedEntries(PerFrameList& list)
{
    for (auto it = list.begin(); it != list.end();) {
        auto next = std::next(it);
        if (it->markedForDeletion) {
            const auto found = _perFrameTable.find(it->target);
            // The address may by now lead to a newcomer's entry, which must not be dropped in this
            // one's place.
            if (found != _perFrameTable.end() && found->second.entry == it) {
                dropPerFrameEntry(found);
            } else {
                // A forgotten target's: the table no longer knows it.
                auto callback = std::move(it->callback);
                list.erase(it);
            }
        }
        it = next;
    }
}

void Scheduler::update(float dt)
{
    _updateLocked = true;
    const float scaled = _timeScale == 1.0f ? dt : dt * _timeScale;

    runPerFrameList(_negativeList, scaled);
    runPerFrameList(_zeroList, scaled);
    runPerFrameList(_positiveList, scaled);

    for (auto place = _timerEntries.begin(); place != _timerEntries.end();) {
        TimerEntry& entry = *place;
        _currentTarget = &entry;
        _currentTargetSalvaged = false;

        if (!entry.paused) {
            // The index lives in the entry so that unscheduleSelector can correct it, and num is
            // read afresh each round because callbacks add and remove timers.
            for (entry.timerIndex = 0; entry.timerIndex < entry.timers->num; ++entry.timerIndex) {
                entry.currentTimer = static_cast<Timer*>(entry.timers->arr[entry.timerIndex]);
                entry.currentTimerSalvaged = false;
                entry.currentTimer->advance(scaled);
                // May delete the timer, which is why the pointer is cleared next.
                if (entry.currentTimerSalvaged) entry.currentTimer->release();
                entry.currentTimer = nullptr;
            }
        }

        // Looked up only now, because the timers' callbacks may have erased or appended entries
        // behind this one.
        auto next = std::next(place);
        // The count is checked too: a callback may remove the last timer and then schedule a new
        // one, and the entry must then stay.
        if (_currentTargetSalvaged && entry.timers->num == 0) dropTimerEntry(place);
        place = next;
    }

    // The lock stays on during the clean-up: destroying a callback may cancel other entries, and
    // those must be marked rather than erased under the loop. One marked behind the loop is
    // skipped by the next pass and dropped at its end.
    dropMarkedEntries(_negativeList);
    dropMarkedEntries(_zeroList);
    dropMarkedEntries(_positiveList);

    _updateLocked = false;
    _currentTarget = nullptr;

    runQueuedFunctions();
}

void Scheduler::runQueuedFunctions()
{
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_queuedFunctions.empty()) return;
        running.swap(_queuedFunctions);
        _queuedFunctions.reserve(kQueuedFunctionsReserve);
    }
    // Run unlocked, so that a function may queue more for the next pass.
    for (auto& function : running) function();
}

} // namespace ember
