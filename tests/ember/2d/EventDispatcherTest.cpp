/*
 * Drives a dispatcher directly, mostly with fixed-priority listeners, to pin down calling order,
 * refused registrations, reference counts and what callbacks may change while a dispatch runs.
 * Tests register recorders, send an event and compare the shared call log with the expected names.
 * A recorder starts with one reference, the pool's; a test that retains it makes two, and the
 * dispatcher's makes three. Registrations made inside a callback are queued and filed when the
 * outermost dispatch ends, while a removed listener is no longer called but stays referenced until
 * then.
 */
#include "ember/2d/EventDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventAcceleration.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerAcceleration.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "tests/ember/base/EventTestSupport.h"

namespace ember {
namespace {

using test::CallLog;

// Fixed-priority behaviour on a dispatcher of the test's own.
class EventDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = new EventDispatcher();
        // A disabled dispatcher drops whatever it is sent, so it is switched on before a test uses
        // it.
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        // The dispatcher goes first and gives back its listeners. Clearing the pool then destroys
        // those nobody else holds, while the call log their callbacks write to still exists.
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::destroyInstance();
    }

    // A custom listener that records `name` when called.
    EventListenerCustom* recorder(const std::string& event, const std::string& name)
    {
        // The name is copied because the callback outlives this call. The listener belongs to the
        // autorelease pool, so a test that needs it after the pool is cleared has to retain it.
        return EventListenerCustom::create(event, [this, name](EventCustom*) { calls.push_back(name); });
    }

    EventDispatcher* dispatcher = nullptr;
    CallLog calls;
};

TEST_F(EventDispatcherTest, FixedPrioritiesRunFromTheLowest)
{
    struct Case
    {
        std::vector<int> registered;
        CallLog expected;
    };
    // The last case has priority 5 twice: equal priorities don't replace each other, and both
    // listeners are called.
    const Case cases[] = {
        {{3, -1, -5}, {"-5", "-1", "3"}},
        {{1, 2, 3}, {"1", "2", "3"}},
        {{-1, -2, 7, -3}, {"-3", "-2", "-1", "7"}},
        {{5, 5, -5}, {"-5", "5", "5"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        for (int priority : c.registered)
            dispatcher->addEventListenerWithFixedPriority(recorder("tick", std::to_string(priority)), priority);
        dispatcher->dispatchCustomEvent("tick");
        EXPECT_EQ(calls, c.expected);
        // Removes this case's listeners, or they would answer in the next one too.
        dispatcher->removeAllEventListeners();
    }
}

TEST_F(EventDispatcherTest, CustomEventsReachOnlyTheirName)
{
    dispatcher->addCustomEventListener("a", [&](EventCustom* e) { calls.push_back("a:" + e->getEventName()); });
    dispatcher->addCustomEventListener("b", [&](EventCustom*) { calls.push_back("b"); });
    // A local will do as payload, because the callbacks have all run by the time the dispatch
    // returns.
    int payload = 42;
    dispatcher->addCustomEventListener("a", [&](EventCustom* e) {
        calls.push_back("data:" + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    dispatcher->dispatchCustomEvent("a", &payload);
    // Both listeners of "a" have the same priority and answer in the order they were added; the
    // one for "b", added between them, stays silent.
    EXPECT_EQ(calls, (CallLog{"a:a", "data:42"}));
    calls.clear();
    // An event nobody listens for is no error; it just calls nothing.
    dispatcher->dispatchCustomEvent("nobody");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, AddCustomEventListenerUsesPriorityOne)
{
    EventListenerCustom* listener = dispatcher->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("1"); });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getFixedPriority(), 1);
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_FALSE(listener->isPaused());
    // Added later but with a lower number, so it is called before the listener at 1.
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "-1"), -1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (CallLog{"-1", "1"}));

    // An empty callback makes an unavailable listener: returned, not registered.
    EventListenerCustom* empty = dispatcher->addCustomEventListener("e", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isRegistered());
}

TEST_F(EventDispatcherTest, OtherEventTypesGoToTheirFixedIDs)
{
    // The cast to int makes the sample's 2.0 read "2"; std::to_string on a floating point value
    // would give "2.000000".
    auto* acc = EventListenerAcceleration::create([&](Acceleration* a, Event*) { calls.push_back("acc " + std::to_string(static_cast<int>(a->y))); });
    dispatcher->addEventListenerWithFixedPriority(acc, 1);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { calls.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);

    Acceleration sample;
    sample.y = 2.0;
    EventAcceleration accEvent(sample);
    // These events carry no name of their own: the type of the event decides which listeners hear
    // it. Each listener here is called once, for its own type.
    dispatcher->dispatchEvent(&accEvent);
    // True means pressed, which is why onKeyPressed is the callback that runs.
    EventKeyboard keyEvent(EventKeyboard::KeyCode::KEY_ENTER, true);
    dispatcher->dispatchEvent(&keyEvent);
    EXPECT_EQ(calls, (CallLog{"acc 2", "key"}));
}

TEST_F(EventDispatcherTest, RegistrationRetainsAndRemovalReleases)
{
    auto* listener = recorder("e", "x");
    // The pool's reference and this one make 2, and registration makes 3. A refused second
    // registration must leave it at 3, and removal outside a dispatch brings it back to 2 at once.
    listener->retain();
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    EXPECT_EQ(listener->getReferenceCount(), 3u);

    // A second registration of the same listener is refused.
    dispatcher->addEventListenerWithFixedPriority(listener, 3);
    EXPECT_EQ(listener->getReferenceCount(), 3u);

    dispatcher->removeEventListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    EXPECT_FALSE(listener->isRegistered());
    // Removing again, or removing null, does nothing.
    dispatcher->removeEventListener(listener);
    dispatcher->removeEventListener(nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());
    listener->release();
}

TEST_F(EventDispatcherTest, UnusableRegistrationsAreRefused)
{
    auto* unavailable = EventListenerCustom::create("e", nullptr);
    dispatcher->addEventListenerWithFixedPriority(unavailable, 1);
    EXPECT_FALSE(unavailable->isRegistered());
    // Still only the pool's reference: a refused listener must not be retained, or it would leak.
    EXPECT_EQ(unavailable->getReferenceCount(), 1u);

    auto* zero = recorder("e", "zero");
    // Zero is not a usable fixed priority; it is the place of the scene graph listeners, between
    // the negative and the positive ones.
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());

    auto* noNode = recorder("e", "nonode");
    dispatcher->addEventListenerWithSceneGraphPriority(noNode, nullptr);
    EXPECT_FALSE(noNode->isRegistered());
    // A null listener is ignored, so the dispatch below still finds nothing to call.
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);

    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, DisabledDispatcherDropsEverything)
{
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "x"), 1);
    dispatcher->setEnabled(false);
    EXPECT_FALSE(dispatcher->isEnabled());
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    // The log then holds a single "x": the event sent while disabled was dropped, not kept for
    // later.
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"x"});
}

TEST_F(EventDispatcherTest, DisabledOrPausedListenersAreSkipped)
{
    auto* disabled = recorder("e", "disabled");
    auto* paused = recorder("e", "paused");
    dispatcher->addEventListenerWithFixedPriority(disabled, 1);
    dispatcher->addEventListenerWithFixedPriority(paused, 2);
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "live"), 3);
    // Two independent switches, each enough to have the listener passed over while it stays
    // registered.
    disabled->setEnabled(false);
    paused->setPaused(true);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"live"});
}

TEST_F(EventDispatcherTest, StopPropagationEndsTheWalk)
{
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "first"), -2);
    // Runs at priority 1, between -2 and 5, so one listener has been called before the stop and
    // one is still to come.
    dispatcher->addCustomEventListener("e", [&](EventCustom* e) {
        calls.push_back("stopper");
        e->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "never"), 5);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (CallLog{"first", "stopper"}));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextOne)
{
    EventListenerCustom* late = recorder("e", "late");
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("adder");
        // Adds the listener only once; by the second dispatch it is already registered.
        if (!late->isRegistered()) {
            dispatcher->addEventListenerWithFixedPriority(late, 2);
            // Registered at once, filed when the outermost dispatch ends.
            EXPECT_TRUE(late->isRegistered());
        }
    });
    // Priority 2 comes after the adder's 1, so this same walk would still have reached the new
    // listener had it been filed at once.
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"adder"});
    calls.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, (CallLog{"adder", "late"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchIsNotCalledAndThenReleased)
{
    // Filed at priority 2, behind the remover at 1, so it is removed while its turn is still to
    // come.
    EventListenerCustom* victim = recorder("e", "victim");
    victim->retain();
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("remover");
        dispatcher->removeEventListener(victim);
        EXPECT_TRUE(dispatcher->isInDispatch());
        // Still held (pool, test, dispatcher) until the dispatch ends.
        EXPECT_EQ(victim->getReferenceCount(), 3u);
    });
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"remover"});
    EXPECT_FALSE(dispatcher->isInDispatch());
    // The dispatcher has let go at the end of the dispatch; the pool and the test remain.
    EXPECT_EQ(victim->getReferenceCount(), 2u);
    victim->release();
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfIsSafe)
{
    // Declared ahead of the callback, which captures it by reference and reads it only when
    // called, after the assignment below.
    EventListenerCustom* self = nullptr;
    self = dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("once");
        dispatcher->removeEventListener(self);
    });
    // The callback is running from the very listener it removes, so the dispatcher must not
    // destroy that listener before the callback returns.
    dispatcher->dispatchCustomEvent("e");
    PoolManager::getInstance()->getCurrentPool()->clear(); // drops the last reference
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"once"});
}

TEST_F(EventDispatcherTest, QueuedListenerCanBeRemovedBeforeItIsFiled)
{
    EventListenerCustom* late = recorder("e", "late");
    late->retain();
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        // Added and removed within one callback, so the listener leaves the queue without ever
        // being filed, and the reference taken for the queue has to be given back.
        dispatcher->addEventListenerWithFixedPriority(late, 2);
        dispatcher->removeEventListener(late);
        EXPECT_FALSE(late->isRegistered());
    });
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(late->getReferenceCount(), 2u); // pool and test
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(calls.empty());
    late->release();
}

TEST_F(EventDispatcherTest, ChangesInNestedDispatchWaitForTheOutermost)
{
    EventListenerCustom* late = recorder("outer", "late");
    dispatcher->addCustomEventListener("inner", [&](EventCustom*) {
        calls.push_back("inner");
        // Queued while two dispatches are open. If the end of the inner one filed it, the outer
        // walk, still at priority 1, would go on to call it at 5.
        dispatcher->addEventListenerWithFixedPriority(late, 5);
    });
    dispatcher->addCustomEventListener("outer", [&](EventCustom*) {
        calls.push_back("outer");
        // The second outer dispatch skips the inner one, so its log shows only the outer listener
        // and the late one.
        if (!late->isRegistered()) dispatcher->dispatchCustomEvent("inner");
    });
    dispatcher->dispatchCustomEvent("outer");
    EXPECT_EQ(calls, (CallLog{"outer", "inner"}));
    calls.clear();
    dispatcher->dispatchCustomEvent("outer");
    EXPECT_EQ(calls, (CallLog{"outer", "late"}));
}

TEST_F(EventDispatcherTest, RemoveAllInsideACallbackStopsTheRest)
{
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("first");
        // Takes out the running listener itself, the one still waiting for its turn at 2, and the
        // one filed under another ID.
        dispatcher->removeAllEventListeners();
    });
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "second"), 2);
    dispatcher->addEventListenerWithFixedPriority(recorder("other", "other"), 2);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"first"});
    // Neither event finds a listener any more, so the log must still hold the single "first".
    dispatcher->dispatchCustomEvent("other");
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(calls, CallLog{"first"});
}

TEST_F(EventDispatcherTest, ListenerRemovedWithItsIDDuringDispatchCanBeAddedAgain)
{
    // Removing every listener of another ID in a callback, then registering one
    // of them again, must not file it twice.
    EventListenerCustom* other = recorder("other", "other");
    other->retain();
    dispatcher->addEventListenerWithFixedPriority(other, 2);
    // The dispatch is for "e" while the listener of interest is filed under "other", a list that
    // is not being walked at the time.
    dispatcher->addCustomEventListener("e", [&](EventCustom*) { dispatcher->removeAllEventListeners(); });
    dispatcher->dispatchCustomEvent("e");
    EXPECT_FALSE(other->isRegistered());
    EXPECT_EQ(other->getReferenceCount(), 2u); // pool and test

    dispatcher->addEventListenerWithFixedPriority(other, 2);
    dispatcher->dispatchCustomEvent("other");
    // One entry is the point: had the old filing survived beside the new one, the listener would
    // have been called twice.
    EXPECT_EQ(calls, CallLog{"other"});
    other->release();
}

// Whatever a callback does to a listener, the last call wins: the listener
// ends up filed once or not at all, is not called again in the dispatch that
// changed it, and the dispatcher holds one reference exactly while it is
// filed.
TEST_F(EventDispatcherTest, ChangesInsideADispatchEndWithTheCallersLastWord)
{
    // One case is a list of steps a callback performs on a single listener, with the state before
    // the dispatch and the one expected after it.
    struct Case
    {
        std::vector<std::string> steps; // "add", "remove" or "removeAll"
        // When true the listener is registered before the dispatch, so the steps start from a
        // filed listener.
        bool filedBefore;
        bool filedAfter;
    };
    const Case cases[] = {
        {{"removeAll", "add"}, true, true},
        {{"remove", "add"}, true, true},
        {{"remove", "add", "remove"}, true, false},
        {{"removeAll", "add", "remove"}, true, false},
        {{"add", "remove", "add"}, false, true},
        {{"remove", "add", "remove", "add"}, true, true},
    };
    for (const Case& c : cases) {
        // Under "e" the listener is in the list being walked, behind the changer, and could still
        // be called; under "other" it is in a list at rest. Both have to end the same way.
        for (const char* id : {"e", "other"}) {
            std::string name;
            for (const std::string& step : c.steps) name += step + " ";
            name += std::string("on ") + id;
            // Names the steps and the ID in any failure, for example "remove add on other".
            SCOPED_TRACE(name);
            EventListenerCustom* listener = recorder(id, "listener");
            listener->retain();
            if (c.filedBefore) dispatcher->addEventListenerWithFixedPriority(listener, 2);
            // Runs at priority 1, ahead of the listener at 2, so the steps are done before the
            // listener's turn would come.
            EventListenerCustom* changer = dispatcher->addCustomEventListener("e", [&](EventCustom*) {
                calls.push_back("changer");
                for (const std::string& step : c.steps) {
                    if (step == "add")
                        dispatcher->addEventListenerWithFixedPriority(listener, 2);
                    else if (step == "remove")
                        dispatcher->removeEventListener(listener);
                    else
                        dispatcher->removeAllEventListeners();
                }
            });
            // Some cases have the changer remove itself through removeAll, so the test keeps a
            // reference for using it after the dispatch.
            changer->retain();
            calls.clear();
            dispatcher->dispatchCustomEvent("e");
            EXPECT_EQ(calls, CallLog{"changer"}) << "changed within the dispatch, so not called in it";

            // Has to go before the next dispatch, or under "e" it would run its steps again. Where
            // removeAll took it already, this does nothing.
            dispatcher->removeEventListener(changer);
            changer->release();
            calls.clear();
            // With the changer gone only the listener can answer: once if it ended up filed, not
            // at all otherwise. Two entries would mean it was filed twice.
            dispatcher->dispatchCustomEvent(id);
            EXPECT_EQ(calls, c.filedAfter ? CallLog{"listener"} : CallLog{});
            EXPECT_EQ(listener->isRegistered(), c.filedAfter);
            EXPECT_EQ(listener->getReferenceCount(), c.filedAfter ? 3u : 2u); // pool, test, dispatcher
            dispatcher->removeAllEventListeners();
            listener->release();
            // Drops the pool's references to this round's listeners before the next round starts.
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }
}

TEST_F(EventDispatcherTest, InternalIDsSurviveRemoveAll)
{
    // This name is one the dispatcher counts as internal, and removeAll passes over its listeners;
    // "game" is an ordinary name and its listener goes.
    dispatcher->addEventListenerWithFixedPriority(recorder("event_come_to_foreground", "fg"), 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("game", "game"), 1);
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    dispatcher->dispatchCustomEvent("game");
    EXPECT_EQ(calls, CallLog{"fg"});
}

TEST_F(EventDispatcherTest, RemovableListenersAreTheLiveOnesRemoveAllWouldTake)
{
    EventListenerCustom* internal = recorder("event_come_to_foreground", "fg");
    EventListenerCustom* gone = recorder("game", "gone");
    EventListenerCustom* kept = recorder("game", "kept");
    EventListenerCustom* queued = recorder("other", "queued");
    dispatcher->addEventListenerWithFixedPriority(internal, 1);
    dispatcher->addEventListenerWithFixedPriority(kept, 2);
    dispatcher->addEventListenerWithFixedPriority(gone, 1);
    std::vector<EventListener*> seen;
    // Asks from within a dispatch, the one moment when a removed listener may still be held and a
    // new one is still queued.
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        dispatcher->removeEventListener(gone);
        dispatcher->addEventListenerWithFixedPriority(queued, 1);
        seen = dispatcher->getRemovableEventListeners();
    });
    dispatcher->dispatchCustomEvent("e");
    // The three are the kept listener, the queued one and the listener of "e" that is asking. The
    // internal one is left out because removeAll would not take it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kept), 1);
    EXPECT_EQ(seen.back(), queued) << "the one waiting to be filed comes last";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), gone), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), internal), 0);
}

TEST_F(EventDispatcherTest, DestructionReleasesEveryListener)
{
    auto* internal = recorder("event_renderer_recreated", "r");
    auto* plain = recorder("x", "x");
    internal->retain();
    plain->retain();
    dispatcher->addEventListenerWithFixedPriority(internal, 1);
    dispatcher->addEventListenerWithFixedPriority(plain, 1);
    // The last reference to the dispatcher, so this destroys it. Unlike removeAll, destruction has
    // to let go of the internal listener too.
    dispatcher->release();
    // TearDown releases the member, so it needs a live dispatcher again.
    dispatcher = new EventDispatcher();
    EXPECT_EQ(internal->getReferenceCount(), 2u); // pool and test
    EXPECT_EQ(plain->getReferenceCount(), 2u);
    internal->release();
    plain->release();
}

} // namespace
} // namespace ember
