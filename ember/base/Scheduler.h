#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "ember/base/Ref.h"

namespace ember {

class Scheduler;
struct RefArray;

// The work of an interval timer: a member function of the target taking the
// elapsed seconds.
using SEL_SCHEDULE = void (Ref::*)(float);

// Converts a member function of a Ref-derived class into a SEL_SCHEDULE.
template <class T>
constexpr SEL_SCHEDULE schedule_selector(void (T::*method)(float))
{
    static_assert(std::is_base_of_v<Ref, T>, "selectors belong to Ref-derived classes");
    return static_cast<SEL_SCHEDULE>(method);
}

// Repeat count meaning "until unscheduled".
inline constexpr uint32_t kRepeatForever = UINT32_MAX - 1;

// Priority of the first per-frame callback of a pass (the action manager's).
inline constexpr int kPrioritySystem = INT_MIN;

// Accumulates time and fires every interval, after an optional delay, a given
// number of times or forever.
class Timer : public Ref
{
public:
    ~Timer() override = default;

    void setupTimerWithInterval(float seconds, uint32_t repeat, float delay);

    // Adds `dt` and fires as often as the accumulated time allows. The first
    // call after set-up only starts the clock.
    void advance(float dt);

    virtual void fire(float dt) = 0;
    virtual void unscheduleSelf() = 0;

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

    // Set by the scheduler when it removes the timer, so that a timer removed
    // by its own callback neither fires again nor unschedules a successor.
    void abort() { _aborted = true; }
    bool isAborted() const { return _aborted; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    bool _aborted = false;
    uint32_t _timesExecuted = 0;
    uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
};

// A timer calling a member function on its target.
class TimerTargetSelector : public Timer
{
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          uint32_t repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void fire(float dt) override;
    void unscheduleSelf() override;

private:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

// The engine's time service: per-frame callbacks ordered by priority and
// interval timers, both keyed by a target that the scheduler does not retain.
// Everything but performFunctionInMainThread belongs to the main thread.
class Scheduler : public Ref
{
public:
    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Adds a timer, or only changes the interval of the target's timer with
    // the same selector. A new target's entry takes `paused`.
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay,
                          bool paused);
    void scheduleSelectorWithInterval(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, Ref* target);

    // Calls `target->update(dt)` every frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        registerPerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    void registerPerFrame(std::function<void(float)> callback, Ref* target, int priority, bool paused);
    void cancelPerFrame(Ref* target);

    void unscheduleTarget(Ref* target);
    // For a target being destroyed: unschedules it, and its per-frame and
    // timer entries stop answering to its address at once, so that an object
    // made at the same address before the pass ends starts entries of its
    // own (in its own place in the order, paused as it asks) rather than
    // taking over the dead one's.
    void forgetTarget(Ref* target);
    void unscheduleFromPriority(int minPriority);
    void unscheduleEverything();

    void pauseTargetEntries(Ref* target);
    void resumeTargetEntries(Ref* target);

    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool hasTimerEntry(const Ref* target) const;
    // True from registration until the entry is freed, marked or not.
    bool hasPerFrameEntry(const Ref* target) const;
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe: runs `function` on the main thread at the end of the next
    // pass, in queue order.
    void performFunctionInMainThread(std::function<void()> function);

    // One pass; the director calls it once per frame.
    void update(float dt);

private:
    struct PerFrameEntry
    {
        std::function<void(float)> callback;
        Ref* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using PerFrameList = std::list<PerFrameEntry>;

    struct PerFrameTableEntry
    {
        PerFrameList* list;
        PerFrameList::iterator entry;
    };
    using PerFrameTable = std::unordered_map<const Ref*, PerFrameTableEntry>;

    struct TimerEntry
    {
        RefArray* timers;
        Ref* target;
        int32_t timerIndex;
        Timer* currentTimer;
        bool currentTimerSalvaged;
        bool paused;
    };
    // Table order is insertion order; the map finds a target's place in it.
    using TimerList = std::list<TimerEntry>;
    using TimerTable = std::unordered_map<const Ref*, TimerList::iterator>;

    void dropPerFrameEntry(PerFrameTable::iterator found);
    void dropTimerEntry(TimerList::iterator place);
    // The table's entry for this place in the list; none for a forgotten
    // target's.
    TimerTable::iterator tableEntryOf(TimerList::iterator place);
    void runPerFrameList(PerFrameList& list, float dt);
    void dropMarkedEntries(PerFrameList& list);
    void runQueuedFunctions();

    float _timeScale = 1.0f;
    PerFrameList _negativeList;
    PerFrameList _zeroList;
    PerFrameList _positiveList;
    PerFrameTable _perFrameTable;
    TimerList _timerEntries;
    TimerTable _timerTable;
    TimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateLocked = false;
    std::vector<std::function<void()>> _queuedFunctions;
    std::mutex _queueMutex;
};

} // namespace ember
