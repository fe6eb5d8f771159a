/*
 * Pins down what one Scheduler::update() does: per-frame callbacks run by priority, selector
 * timers follow, and functions queued through performFunctionInMainThread run at the end of the
 * pass. A Probe is the usual target; it logs its calls, keeps the time passed to each, and its
 * onHit hook lets a test change the scheduler from inside a callback. A timer's first pass only
 * starts its clock, so tests with timers call update() once before they expect a firing. Entries
 * are found by target address, which is why address reuse has tests of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ember/base/Scheduler.h"

namespace ember {
namespace {

// A target with three selectors and a per-frame step; every call is logged as
// "<name>.<selector>" into a log that several probes may share.
class Probe : public Ref
{
public:
    // Without a shared log the pointer refers to the probe's own member, so such a probe has to
    // stay where it was built.
    explicit Probe(std::string name = "p", std::vector<std::string>* log = nullptr)
        : _name(std::move(name)), _log(log ? log : &_ownLog)
    {
    }

    void a(float dt) { hit("a", dt); }
    void b(float dt) { hit("b", dt); }
    void c(float dt) { hit("c", dt); }
    void update(float dt) { hit("update", dt); }

    // Runs after the call is logged; keyed by selector name.
    std::function<void(const std::string&)> onHit;
    // The time passed to each call, in order: the interval or delay for timers, the scaled frame
    // delta for update.
    std::vector<float> args;

    const std::vector<std::string>& log() const { return *_log; }

private:
    void hit(const std::string& selector, float dt)
    {
        _log->push_back(_name + "." + selector);
        args.push_back(dt);
        if (onHit) onHit(selector);
    }

    std::string _name;
    std::vector<std::string> _ownLog;
    std::vector<std::string>* _log;
};

// Member function pointers of Probe, called on whatever target they are scheduled with, so they
// may be used with Probe targets only.
const SEL_SCHEDULE kA = schedule_selector(&Probe::a);
const SEL_SCHEDULE kB = schedule_selector(&Probe::b);
const SEL_SCHEDULE kC = schedule_selector(&Probe::c);

using Strings = std::vector<std::string>;

// --- Timer arithmetic -------------------------------------------------------

struct TimerCase
{
    const char* name;
    float interval;
    // Counts the firings after the first: 0 fires once, 2 fires three times.
    uint32_t repeat;
    // Takes the place of the interval for the first firing, which also receives it as its
    // argument. With 0 the first firing waits one normal interval.
    float delay;
    // One pass per delta; the first pass only starts the clock.
    std::vector<float> deltas;
    // Arguments of the firings in each pass.
    std::vector<std::vector<float>> fired;
    // Whether the timer is still there after the last pass. A finished timer is removed and, being
    // the only one, takes the target's entry with it.
    bool scheduledAfter;
};

TEST(SchedulerTimer, ArithmeticTable)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Rows are traced by adding deltas and subtracting each firing. With delay 1.0 and interval
    // 0.5, a frame of 2.25 fires the delay and leaves 1.25, fires twice more and leaves 0.25; the
    // next 0.25 completes another 0.5. The last two rows guard the catch-up loop: subtracting 1.0
    // from infinity, or 1e-10 from a float 1.0, changes nothing, so looping until the time is used
    // up would never end.
    const TimerCase cases[] = {
        {"first pass never fires, whatever the delta", 1.0f, kRepeatForever, 0.0f, {100.0f, 0.5f}, {{}, {}}, true},
        {"0.4 s steps fire at 1.2 s, then every 1.0 s with the remainder carried",
         1.0f,
         kRepeatForever,
         0.0f,
         {5.0f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f},
         {{}, {}, {}, {1.0f}, {}, {1.0f}, {}, {}, {1.0f}},
         true},
        {"a late frame fires several times and keeps the remainder",
         1.0f,
         kRepeatForever,
         0.0f,
         {0.0f, 3.5f, 0.25f, 0.25f},
         {{}, {1.0f, 1.0f, 1.0f}, {}, {1.0f}},
         true},
        {"repeat 2 fires three times, then the timer is gone",
         1.0f,
         2,
         0.0f,
         {0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
         {{}, {1.0f}, {1.0f}, {1.0f}, {}},
         false},
        {"repeat 2 in one late frame", 1.0f, 2, 0.0f, {0.0f, 10.0f, 10.0f}, {{}, {1.0f, 1.0f, 1.0f}, {}}, false},
        {"delay 2.0 then interval 0.5",
         0.5f,
         kRepeatForever,
         2.0f,
         {0.0f, 1.0f, 1.0f, 1.0f},
         {{}, {}, {2.0f}, {0.5f, 0.5f}},
         true},
        {"the delayed firing and the interval ones share a late frame",
         0.5f,
         kRepeatForever,
         1.0f,
         {0.0f, 2.25f, 0.25f},
         {{}, {1.0f, 0.5f, 0.5f}, {0.5f}},
         true},
        {"repeat 0 with a delay fires once", 1.0f, 0, 0.5f, {0.0f, 5.0f, 5.0f}, {{}, {0.5f}, {}}, false},
        {"interval 0 fires once per frame with the whole time",
         0.0f,
         kRepeatForever,
         0.0f,
         {0.0f, 0.25f, 3.0f},
         {{}, {0.25f}, {3.0f}},
         true},
        {"an infinite delta fires once instead of spinning", 1.0f, kRepeatForever, 0.0f, {0.0f, inf, 0.5f},
         {{}, {1.0f}, {}}, true},
        {"a step too small to count fires once instead of spinning", 1e-10f, kRepeatForever, 0.0f, {0.0f, 1.0f},
         {{}, {1e-10f}}, true},
    };

    for (const TimerCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Both lists are walked with the same index, so a row with unequal lengths must stop here.
        ASSERT_EQ(tc.deltas.size(), tc.fired.size());
        Scheduler scheduler;
        Probe probe;
        scheduler.scheduleSelector(kA, &probe, tc.interval, tc.repeat, tc.delay, false);

        for (size_t pass = 0; pass < tc.deltas.size(); ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            // Emptied before each pass, so that the expected list holds the firings of that pass
            // alone.
            probe.args.clear();
            scheduler.update(tc.deltas[pass]);
            // Must be fatal: the loop below indexes the expected list by the number of actual
            // firings.
            ASSERT_EQ(probe.args.size(), tc.fired[pass].size());
            for (size_t i = 0; i < probe.args.size(); ++i) EXPECT_NEAR(probe.args[i], tc.fired[pass][i], 1e-5f);
        }
        EXPECT_EQ(scheduler.isScheduled(kA, &probe), tc.scheduledAfter);
        EXPECT_EQ(scheduler.hasTimerEntry(&probe), tc.scheduledAfter);
    }
}

TEST(SchedulerTimer, RepeatingOnlyChangesTheInterval)
{
    Scheduler scheduler;
    Probe probe;
    scheduler.scheduleSelector(kA, &probe, 1.0f, 1, 0.0f, false);
    scheduler.update(0.0f);
    // Leaves 0.5 s on the clock, half of the 1.0 s interval.
    scheduler.update(0.5f);

    // Repeat, delay and elapsed time stay; only the interval is taken.
    scheduler.scheduleSelector(kA, &probe, 0.25f, kRepeatForever, 5.0f, false);
    // No time is added, yet the stored 0.5 s now covers two intervals of 0.25. Those two firings
    // use up the original repeat of 1, so the timer ends; had the new repeat or the delay of 5.0
    // been taken, it would still be scheduled.
    scheduler.update(0.0f);
    EXPECT_EQ(probe.args, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_FALSE(scheduler.isScheduled(kA, &probe));
}

TEST(SchedulerTimer, NewTimerOfAPausedTargetWaits)
{
    Scheduler scheduler;
    Probe probe;
    scheduler.scheduleSelector(kA, &probe, 0.0f, kRepeatForever, 0.0f, true);
    // The entry keeps its paused flag for later timers.
    scheduler.scheduleSelector(kB, &probe, 0.0f, kRepeatForever, 0.0f, false);
    // One pass would prove nothing, since it merely starts the clocks. With interval 0, timers
    // that were not paused would fire in the second and third.
    for (int i = 0; i < 3; ++i) scheduler.update(1.0f);
    EXPECT_TRUE(probe.log().empty());
    EXPECT_TRUE(scheduler.isTargetPaused(&probe));
}

TEST(SchedulerTimer, NullTargetOrSelectorIsIgnored)
{
    Scheduler scheduler;
    Probe probe;
    scheduler.scheduleSelector(nullptr, &probe, 1.0f, kRepeatForever, 0.0f, false);
    scheduler.scheduleSelector(kA, nullptr, 1.0f, kRepeatForever, 0.0f, false);
    scheduler.unscheduleSelector(nullptr, &probe);
    scheduler.unscheduleSelector(kA, nullptr);
    scheduler.unscheduleSelector(kA, &probe);
    scheduler.unscheduleTarget(nullptr);
    scheduler.registerPerFrame(nullptr, &probe, 0, false);
    scheduler.registerPerFrame([](float) {}, nullptr, 0, false);
    // A null function must be dropped when it is queued. Calling an empty std::function throws,
    // and the update below is where that would show.
    scheduler.performFunctionInMainThread(nullptr);
    scheduler.update(1.0f);
    EXPECT_FALSE(scheduler.hasTimerEntry(&probe));
    EXPECT_FALSE(scheduler.hasPerFrameEntry(&probe));
}

// --- Removal during the timer pass -------------------------------------------

struct RemovalCase
{
    const char* name;
    // Run by the callback of selector "b" on its first firing.
    std::function<void(Scheduler&, Probe&)> fromB;
    // What is logged in the pass in which "b" acts. The first pass has no field, because it starts
    // the clocks and logs nothing.
    Strings secondPass;
    Strings thirdPass;
};

// Guards the position within the timer list while callbacks shrink it. With a, b, c in a row,
// removing a during b's call moves c into b's old place; a pass that simply stepped on would miss
// c. Removing a later timer, the whole target or everything must in turn keep c from firing in
// that same pass.
TEST(SchedulerTimer, RemovalFromACallbackSkipsNothing)
{
    const RemovalCase cases[] = {
        {"b removes itself", [](Scheduler& s, Probe& p) { s.unscheduleSelector(kB, &p); }, {"p.a", "p.b", "p.c"},
         {"p.a", "p.c"}},
        {"b removes the earlier a", [](Scheduler& s, Probe& p) { s.unscheduleSelector(kA, &p); },
         {"p.a", "p.b", "p.c"}, {"p.b", "p.c"}},
        {"b removes the later c", [](Scheduler& s, Probe& p) { s.unscheduleSelector(kC, &p); }, {"p.a", "p.b"},
         {"p.a", "p.b"}},
        {"b removes a and itself",
         [](Scheduler& s, Probe& p) {
             s.unscheduleSelector(kA, &p);
             s.unscheduleSelector(kB, &p);
         },
         {"p.a", "p.b", "p.c"},
         {"p.c"}},
        {"b removes its whole target", [](Scheduler& s, Probe& p) { s.unscheduleTarget(&p); }, {"p.a", "p.b"}, {}},
        {"b removes everything", [](Scheduler& s, Probe&) { s.unscheduleEverything(); }, {"p.a", "p.b"}, {}},
    };

    for (const RemovalCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        Scheduler scheduler;
        Strings log;
        Probe probe("p", &log);
        // Limits the removal to b's first firing, so the third pass shows the effect of one
        // removal and not of a repeated one.
        bool done = false;
        probe.onHit = [&](const std::string& selector) {
            if (selector == "b" && !done) {
                done = true;
                rc.fromB(scheduler, probe);
            }
        };
        // Interval 0 makes each timer fire once per pass, in the order they are scheduled here.
        for (SEL_SCHEDULE selector : {kA, kB, kC})
            scheduler.scheduleSelector(selector, &probe, 0.0f, kRepeatForever, 0.0f, false);

        scheduler.update(1.0f);
        EXPECT_TRUE(log.empty());
        scheduler.update(1.0f);
        EXPECT_EQ(log, rc.secondPass);
        log.clear();
        scheduler.update(1.0f);
        EXPECT_EQ(log, rc.thirdPass);
        // An empty third pass means that no timer is left, and then the target's entry must be
        // gone too.
        EXPECT_EQ(scheduler.hasTimerEntry(&probe), !rc.thirdPass.empty());
    }
}

TEST(SchedulerTimer, RemovedTimerStopsFiringWithinItsLateFrame)
{
    Scheduler scheduler;
    Probe probe;
    probe.onHit = [&](const std::string&) { scheduler.unscheduleSelector(kA, &probe); };
    scheduler.scheduleSelector(kA, &probe, 1.0f, kRepeatForever, 0.0f, false);
    scheduler.update(0.0f);
    // 3.5 s would be worth three firings. The callback removes the timer in the first, and the two
    // still owed must not be delivered.
    scheduler.update(3.5f);
    EXPECT_EQ(probe.args.size(), 1u);
    EXPECT_FALSE(scheduler.hasTimerEntry(&probe));
}

TEST(SchedulerTimer, ReschedulingFromTheLastFiringSurvives)
{
    Scheduler scheduler;
    Probe probe;
    // The finished timer must not take its successor with it.
    bool rescheduled = false;
    probe.onHit = [&](const std::string&) {
        if (rescheduled) return;
        rescheduled = true;
        // Has to come first: scheduling a selector that is still present merely changes its
        // interval, and the timer would then end with the repeat of 0 it was created with.
        scheduler.unscheduleSelector(kA, &probe);
        scheduler.scheduleSelector(kA, &probe, 1.0f, kRepeatForever, 0.0f, false);
    };
    scheduler.scheduleSelector(kA, &probe, 1.0f, 0, 0.0f, false);
    scheduler.update(0.0f);
    scheduler.update(1.0f);
    // After the callback returns, the scheduler still has to clean up the finished timer. It must
    // remove that very timer; a removal by target and selector would hit the new one.
    EXPECT_TRUE(scheduler.isScheduled(kA, &probe));

    scheduler.update(0.0f);  // starts the new timer's clock
    scheduler.update(1.0f);
    // One firing from the old timer and one from its successor.
    EXPECT_EQ(probe.args.size(), 2u);
}

TEST(SchedulerTimer, TargetsRunInRegistrationOrderAndMayBeAddedDuringThePass)
{
    Scheduler scheduler;
    Strings log;
    Probe first("first", &log), second("second", &log), late("late", &log);
    // Runs in the second and third pass. Removing "second" before its turn keeps it out of the log
    // altogether. "late" can fire in the third pass because the second already reached it and
    // started its clock, so a target added during the pass is visited in that pass.
    first.onHit = [&](const std::string&) {
        scheduler.scheduleSelector(kA, &late, 0.0f, kRepeatForever, 0.0f, false);
        scheduler.unscheduleTarget(&second);
    };
    scheduler.scheduleSelector(kA, &first, 0.0f, kRepeatForever, 0.0f, false);
    scheduler.scheduleSelector(kA, &second, 0.0f, kRepeatForever, 0.0f, false);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"first.a", "first.a", "late.a"}));
}

TEST(SchedulerTimer, AnObjectAtAForgottenTargetsAddressGetsATimerEntryOfItsOwn)
{
    // A target destroyed by its own timer, and an object made at its address
    // in that very callback (here: the same probe, forgotten and scheduled
    // again) that asks for a paused timer, as a node not yet running does.
    // It must not take over the dead one's entry: its pause holds, and once
    // resumed it runs after the targets already there.
    Scheduler scheduler;
    Strings log;
    Probe first("first", &log), second("second", &log);
    bool replaced = false;
    first.onHit = [&](const std::string&) {
        if (replaced) return;
        replaced = true;
        scheduler.forgetTarget(&first);
        // The entry is out of reach at once, even though one of its timers is still running its
        // callback. That is what lets the next call create a fresh entry for the same address.
        EXPECT_FALSE(scheduler.hasTimerEntry(&first));
        scheduler.scheduleSelector(kB, &first, 0.0f, kRepeatForever, 0.0f, true);
    };
    scheduler.scheduleSelector(kA, &first, 0.0f, kRepeatForever, 0.0f, false);
    scheduler.scheduleSelector(kA, &second, 0.0f, kRepeatForever, 0.0f, false);
    scheduler.update(1.0f);  // starts the clocks
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"first.a", "second.a"}));
    EXPECT_TRUE(scheduler.isTargetPaused(&first));
    // The new entry holds kB alone; the old kA timer went with the forgotten entry.
    EXPECT_FALSE(scheduler.isScheduled(kA, &first));

    log.clear();
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"second.a", "second.a"})) << "the newcomer waits";

    log.clear();
    scheduler.resumeTargetEntries(&first);
    scheduler.update(1.0f);  // starts the newcomer's clock
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"second.a", "second.a", "first.b"}));
    scheduler.forgetTarget(&first);
    EXPECT_FALSE(scheduler.hasTimerEntry(&first));
}

// --- Per-frame callbacks ------------------------------------------------------

TEST(SchedulerPerFrame, PriorityOrder)
{
    Scheduler scheduler;
    Strings log;
    // Lower values run first and equal ones keep their registration order. Probes are named by
    // index, so -10 gives "4", -1 gives "1", the zeros "2" and "5", and the fives "0" and "3".
    const int priorities[] = {5, -1, 0, 5, -10, 0};
    std::vector<std::unique_ptr<Probe>> probes;
    for (size_t i = 0; i < std::size(priorities); ++i) {
        // Held by pointer so that the probes keep their addresses while the vector grows; the
        // scheduler has been given those addresses.
        probes.push_back(std::make_unique<Probe>(std::to_string(i), &log));
        scheduler.scheduleUpdate(probes.back().get(), priorities[i], false);
    }
    scheduler.update(0.5f);
    EXPECT_EQ(log, (Strings{"4.update", "1.update", "2.update", "5.update", "0.update", "3.update"}));
}

TEST(SchedulerPerFrame, ReregisteringMovesToTheNewPriority)
{
    Scheduler scheduler;
    Strings log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    scheduler.scheduleUpdate(&a, 1, false);
    scheduler.scheduleUpdate(&c, 3, false);
    scheduler.scheduleUpdate(&b, 5, false);
    // Moves b from 5 to 1, behind a, which already holds that priority. If b had kept its old
    // place it would run after c.
    scheduler.scheduleUpdate(&b, 1, false);
    scheduler.update(0.0f);
    EXPECT_EQ(log, (Strings{"a.update", "b.update", "c.update"}));
}

TEST(SchedulerPerFrame, ReregisteringAtTheSamePriorityKeepsTheCallback)
{
    Scheduler scheduler;
    Probe probe;
    int replacement = 0;
    scheduler.scheduleUpdate(&probe, 2, false);
    // With an unchanged priority the existing entry stays and the new function is dropped; just
    // the paused flag is taken over. The counter still at 0 after the resumed pass confirms it.
    scheduler.registerPerFrame([&](float) { ++replacement; }, &probe, 2, true);
    scheduler.update(1.0f);
    EXPECT_TRUE(probe.args.empty());  // the new paused flag was taken
    scheduler.resumeTargetEntries(&probe);
    scheduler.update(1.0f);
    EXPECT_EQ(probe.args.size(), 1u);
    EXPECT_EQ(replacement, 0);
}

TEST(SchedulerPerFrame, CancellingDuringThePassSkipsAndFreesAtTheEnd)
{
    Scheduler scheduler;
    Strings log;
    Probe first("first", &log), second("second", &log), third("third", &log);
    bool presentDuringPass = false;
    // The first probe cancels itself while its own callback is running, so the entry may only be
    // marked: freeing it here would destroy the function being executed. Marked entries no longer
    // run but are still found until the pass ends, which the flag records for the first two.
    first.onHit = [&](const std::string&) {
        scheduler.cancelPerFrame(&first);
        scheduler.cancelPerFrame(&second);
        scheduler.unscheduleTarget(&third);
        presentDuringPass = scheduler.hasPerFrameEntry(&first) && scheduler.hasPerFrameEntry(&second);
    };
    scheduler.scheduleUpdate(&first, -1, false);
    scheduler.scheduleUpdate(&second, 0, false);
    scheduler.scheduleUpdate(&third, 1, false);
    scheduler.update(1.0f);

    EXPECT_EQ(log, (Strings{"first.update"}));
    EXPECT_TRUE(presentDuringPass);
    // Looked up after update() has returned, when the marked entries have been freed.
    for (Probe* p : {&first, &second, &third}) EXPECT_FALSE(scheduler.hasPerFrameEntry(p));
}

TEST(SchedulerPerFrame, ReregisteringDuringThePassRevivesACancelledEntry)
{
    Scheduler scheduler;
    Strings log;
    Probe first("first", &log), second("second", &log);
    // Scheduling again clears the cancelled mark, so the second probe still runs in this very
    // pass. It comes after the first one at priority 0 as well as at 7, so the log does not tell
    // which priority it ended up with.
    first.onHit = [&](const std::string&) {
        scheduler.cancelPerFrame(&second);
        scheduler.scheduleUpdate(&second, 7, false);
    };
    scheduler.scheduleUpdate(&first, 0, false);
    scheduler.scheduleUpdate(&second, 0, false);
    scheduler.update(1.0f);
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"first.update", "second.update", "first.update", "second.update"}));
}

TEST(SchedulerPerFrame, AnObjectAtAForgottenTargetsAddressTakesAPlaceOfItsOwn)
{
    // A target destroyed during the pass and an object made at its address
    // in the same pass (here: the same probe, forgotten and scheduled again).
    // The newcomer follows the entries already there, as any new entry does,
    // so the order never depends on where the allocator put it.
    Scheduler scheduler;
    Strings log;
    Probe first("first", &log), second("second", &log);
    bool replaced = false;
    // By now the first probe has run in this pass. Its new entry goes behind this one at the same
    // priority and is not called until the next pass, unlike a timer target added during a pass,
    // which is visited at once.
    second.onHit = [&](const std::string&) {
        if (replaced) return;
        replaced = true;
        scheduler.forgetTarget(&first);
        EXPECT_FALSE(scheduler.hasPerFrameEntry(&first));
        scheduler.scheduleUpdate(&first, 0, false);
    };
    scheduler.scheduleUpdate(&first, 0, false);
    scheduler.scheduleUpdate(&second, 0, false);
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"first.update", "second.update"}));

    log.clear();
    scheduler.update(1.0f);
    // The order has turned round: the old entry's place was not inherited along with the address.
    EXPECT_EQ(log, (Strings{"second.update", "first.update"}));
    scheduler.forgetTarget(&first);
    EXPECT_FALSE(scheduler.hasPerFrameEntry(&first));
}

TEST(SchedulerPerFrame, UnscheduleFromPriority)
{
    Scheduler scheduler;
    Strings log;
    Probe low("low", &log), zero("zero", &log), high("high", &log), timed("timed", &log);
    scheduler.scheduleUpdate(&low, -5, false);
    scheduler.scheduleUpdate(&zero, 0, false);
    scheduler.scheduleUpdate(&high, 5, false);
    // A target with timers loses its per-frame entry whatever the priority.
    scheduler.scheduleUpdate(&timed, -7, false);
    scheduler.scheduleSelector(kA, &timed, 0.0f, kRepeatForever, 0.0f, false);

    // The limit is inclusive, so priority 0 goes and -5 stays.
    scheduler.unscheduleFromPriority(0);
    scheduler.update(1.0f);
    EXPECT_EQ(log, (Strings{"low.update"}));
    // Checked on its own, because the log could not reveal a surviving timer: that update would
    // merely have started its clock.
    EXPECT_FALSE(scheduler.hasTimerEntry(&timed));

    scheduler.unscheduleEverything();
    EXPECT_FALSE(scheduler.hasPerFrameEntry(&low));
}

// --- Pausing and time scale ----------------------------------------------------

TEST(Scheduler, PauseStopsTimersAndPerFrameAlike)
{
    Scheduler scheduler;
    Strings log;
    Probe probe("p", &log), other("other", &log);
    scheduler.scheduleUpdate(&probe, 0, false);
    scheduler.scheduleSelector(kA, &probe, 0.0f, kRepeatForever, 0.0f, false);
    // Starts the timer's clock, so that a single pass after resuming is enough for it to fire.
    scheduler.update(1.0f);
    log.clear();

    scheduler.pauseTargetEntries(&probe);
    // Pausing a target the scheduler does not know must not create an entry for it, as the checks
    // below confirm.
    scheduler.pauseTargetEntries(&other);
    EXPECT_TRUE(scheduler.isTargetPaused(&probe));
    EXPECT_FALSE(scheduler.isTargetPaused(&other));
    EXPECT_FALSE(scheduler.hasPerFrameEntry(&other));
    EXPECT_FALSE(scheduler.hasTimerEntry(&other));
    scheduler.update(1.0f);
    EXPECT_TRUE(log.empty());

    scheduler.resumeTargetEntries(&probe);
    scheduler.update(1.0f);
    // Also fixes the order within a pass: per-frame callbacks come before timers.
    EXPECT_EQ(log, (Strings{"p.update", "p.a"}));
}

TEST(Scheduler, TimeScaleScalesEveryDelta)
{
    Scheduler scheduler;
    Probe perFrame, timed;
    scheduler.scheduleUpdate(&perFrame, 0, false);
    scheduler.scheduleSelector(kA, &timed, 1.0f, kRepeatForever, 0.0f, false);
    // Each delta is doubled, so 0.75 arrives as 1.5. The timer fires once for it and still
    // receives its own interval of 1.0 as the argument.
    scheduler.setTimeScale(2.0f);
    EXPECT_EQ(scheduler.getTimeScale(), 2.0f);
    scheduler.update(0.0f);
    scheduler.update(0.75f);
    EXPECT_EQ(perFrame.args, (std::vector<float>{0.0f, 1.5f}));
    EXPECT_EQ(timed.args, (std::vector<float>{1.0f}));
}

TEST(Scheduler, DestructionFreesTimersAndCallbacks)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    // Its use count reveals how many copies of the callback exist: 2 means this local and the one
    // captured by the stored function.
    auto token = std::make_shared<int>(0);
    scheduler->registerPerFrame([token](float) {}, &probe, 0, false);
    scheduler->scheduleSelector(kA, &probe, 1.0f, kRepeatForever, 0.0f, false);
    EXPECT_EQ(token.use_count(), 2);
    // Drops the only reference and so deletes the scheduler while its entries are still
    // registered.
    scheduler->release();
    EXPECT_EQ(token.use_count(), 1);  // the leak checker covers the timers
}

// --- Functions handed over by other threads ----------------------------------

TEST(SchedulerQueue, FunctionsFromThreadsRunAtTheEndOfThePassInQueueOrder)
{
    Scheduler scheduler;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Needs no lock: the workers only queue functions, and those run inside update() on this
    // thread.
    std::vector<std::pair<int, int>> ran;  // main thread only

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                scheduler.performFunctionInMainThread([&ran, t, i] { ran.emplace_back(t, i); });
        });
    }
    for (auto& thread : threads) thread.join();

    scheduler.update(0.0f);
    ASSERT_EQ(ran.size(), size_t{kThreads * kPerThread});
    std::vector<int> next(kThreads, 0);
    // Threads may interleave freely, but each one's functions must keep their own order. next[t]
    // is the index expected from thread t, so a lost, repeated or swapped function fails here.
    for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++);

    ran.clear();
    // A second pass finds the queue empty, so a function runs once.
    scheduler.update(0.0f);
    EXPECT_TRUE(ran.empty());
}

TEST(SchedulerQueue, QueuedDuringThePassRunsAtItsEndAndNestedOnesWait)
{
    Scheduler scheduler;
    Probe probe;
    Strings order;
    // The probe is called in each pass, and the flag keeps it from queuing again in the second.
    bool queued = false;
    probe.onHit = [&](const std::string&) {
        if (queued) return;
        queued = true;
        order.push_back("callback");
        std::thread worker([&] {
            scheduler.performFunctionInMainThread([&] {
                order.push_back("queued");
                scheduler.performFunctionInMainThread([&] { order.push_back("nested"); });
            });
        });
        // Waits for the worker from inside a callback. If update() held the queue's lock while
        // calling targets, the worker could not queue its function and this join would never
        // return.
        worker.join();
    };
    scheduler.scheduleUpdate(&probe, 0, false);

    scheduler.update(0.0f);
    // "nested" was queued while the queue was being run, so it is left for the next pass. This
    // keeps a function that queues itself again from holding update() forever.
    EXPECT_EQ(order, (Strings{"callback", "queued"}));
    scheduler.update(0.0f);
    EXPECT_EQ(order, (Strings{"callback", "queued", "nested"}));
}

} // namespace
} // namespace ember
