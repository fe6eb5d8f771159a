/*
 * Checks in which order, and to which listeners, the dispatcher hands touch events. Each test
 * registers listeners that append a text entry to the shared `calls` log, sends one phase at a
 * time through `send`, and compares the log with the expected entries. BEGAN has to go first in a
 * test that looks at later phases, because one-by-one listeners choose their touches there and
 * hear only about those afterwards. The later tests follow what happens to such claims when
 * listeners are removed, paused or left without touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/base/EventListenerTouch.h"
#include "tests/ember/base/EventTestSupport.h"

namespace ember {
namespace {

using Code = EventTouch::EventCode;
using test::CallLog;
using test::dispatchTouches;
using test::TouchSet;

class EventTouchDispatchTest : public test::RunningSceneTest
{
protected:
    // A one-by-one listener that records "name:phase:touchID" and claims the
    // touches whose ids are in `claims`.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, std::vector<int> claims, bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // Records before deciding, so a touch that is turned down still shows up: with claims {0},
        // touch 1 logs "began" and nothing after it. The name and the claims are captured by copy
        // because the callback runs after this helper has returned.
        listener->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            record(name, "began", t);
            return std::find(claims.begin(), claims.end(), t->getID()) != claims.end();
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) { record(name, "moved", t); };
        listener->onTouchEnded = [this, name](Touch* t, Event*) { record(name, "ended", t); };
        listener->onTouchCancelled = [this, name](Touch* t, Event*) { record(name, "cancelled", t); };
        return listener;
    }

    // An all-at-once listener that records "name:phase:ids".
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. `phase` is kept as a bare pointer, which holds up because
        // the callers pass string literals.
        auto recorder = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                // The ids are joined without a separator, so touches 0, 1 and 2 read "012". That
                // stays unambiguous only for single-digit ids.
                std::string ids;
                for (Touch* t : touches) ids += std::to_string(t->getID());
                calls.push_back(name + ":" + phase + ":" + ids);
            };
        };
        listener->onTouchesBegan = recorder("began");
        listener->onTouchesMoved = recorder("moved");
        listener->onTouchesEnded = recorder("ended");
        listener->onTouchesCancelled = recorder("cancelled");
        return listener;
    }

    void record(const std::string& name, const char* phase, Touch* t)
    {
        calls.push_back(name + ":" + phase + ":" + std::to_string(t->getID()));
    }

    CallLog send(Code code, const std::vector<Touch*>& touches)
    {
        // Without this the log would still hold the previous phase, and each expectation would
        // have to repeat the earlier entries.
        calls.clear();
        dispatchTouches(dispatcher, code, touches);
        return calls;
    }
};

TEST_F(EventTouchDispatchTest, SwallowedTouchIsHiddenInEveryPhase)
{
    TouchSet touches(2);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("swallower", {0}, true), -1);
    // Claims both touches and comes after the swallower (1 against -1), so the absence of touch 0
    // from its log can only come from the swallowing.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("later", {0, 1}, false), 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    // The swallower is asked about both touches but takes only 0. Touch 1 goes on to "later", and
    // the all-at-once listener then gets what is left, a list holding just touch 1.
    EXPECT_EQ(send(Code::BEGAN, touches.all()),
              (CallLog{"swallower:began:0", "swallower:began:1", "later:began:1", "all:began:1"}));
    EXPECT_EQ(send(Code::MOVED, touches.all()), (CallLog{"swallower:moved:0", "later:moved:1", "all:moved:1"}));
    EXPECT_EQ(send(Code::ENDED, touches.all()), (CallLog{"swallower:ended:0", "later:ended:1", "all:ended:1"}));
}

TEST_F(EventTouchDispatchTest, ClaimWithoutSwallowLeavesTheTouchToOthers)
{
    // Two listeners may hold a claim on the same touch at once, and the all-at-once listener still
    // sees it, as long as nobody swallows.
    TouchSet touches(1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("first", {0}, false), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("second", {0}, false), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 3);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"first:began:0", "second:began:0", "all:began:0"}));
    EXPECT_EQ(send(Code::CANCELLED, touches.all()),
              (CallLog{"first:cancelled:0", "second:cancelled:0", "all:cancelled:0"}));
}

TEST_F(EventTouchDispatchTest, OnlyClaimedTouchesGetLaterPhases)
{
    TouchSet touches(2);
    auto* listener = oneByOne("l", {1}, false);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    send(Code::BEGAN, touches.all());
    EXPECT_EQ(listener->getClaimedTouches(), std::vector<Touch*>{touches[1]});
    EXPECT_EQ(send(Code::MOVED, touches.all()), CallLog{"l:moved:1"});
    EXPECT_EQ(send(Code::ENDED, touches.all()), CallLog{"l:ended:1"});
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    // The same touch objects are sent again, but ENDED has dropped the claim on touch 1, so MOVED
    // finds no one to tell.
    EXPECT_TRUE(send(Code::MOVED, touches.all()).empty());
}

TEST_F(EventTouchDispatchTest, StoppingEndsTheWholeTouchEvent)
{
    TouchSet touches(2);
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        record("stopper", "began", t);
        // Called while touch 0 is being offered, this also keeps touch 1 from being offered to the
        // stopper itself. Returning false shows that the stop, and not a claim, silences the
        // others.
        e->stopPropagation();
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("later", {0, 1}, false), 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), CallLog{"stopper:began:0"});
}

TEST_F(EventTouchDispatchTest, AllAtOnceAloneGetsEveryTouch)
{
    TouchSet touches(3);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), CallLog{"all:began:012"});
}

TEST_F(EventTouchDispatchTest, SceneGraphTouchListenersFollowDrawingOrder)
{
    TouchSet touches(1);
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("back", {0}, false), back);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("front", {0}, true), front);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("fixed", {0}, false), 1);
    // "front" is asked first although it was registered second, and by swallowing touch 0 it hides
    // it from both "back" and the fixed-priority listener.
    EXPECT_EQ(send(Code::BEGAN, touches.all()), CallLog{"front:began:0"});
    EXPECT_EQ(send(Code::ENDED, touches.all()), CallLog{"front:ended:0"});

    // Hidden from the camera: a node outside every camera's flag is never asked.
    front->setCameraMask(2);
    // With "front" out of the way the rest of the order shows: scene graph listeners come before
    // one with fixed priority 1.
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"back:began:0", "fixed:began:0"}));
}

TEST_F(EventTouchDispatchTest, ListenerRemovedMidEventGetsNoLaterTouches)
{
    TouchSet touches(2);
    EventListenerTouchOneByOne* victim = oneByOne("victim", {0, 1}, false);
    auto* remover = EventListenerTouchOneByOne::create();
    remover->onTouchBegan = [&](Touch* t, Event*) {
        record("remover", "began", t);
        // Runs while touch 0 is being handed out, before the victim's turn, so the victim misses
        // that touch as well as touch 1. It would have claimed both.
        dispatcher->removeEventListener(victim);
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), (CallLog{"remover:began:0", "remover:began:1"}));
}

TEST_F(EventTouchDispatchTest, RemoveAllInATouchCallbackStopsTheRest)
{
    TouchSet touches(1);
    auto* first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [&](Touch* t, Event*) {
        record("first", "began", t);
        // Takes effect within the running event: neither the next one-by-one listener nor the
        // all-at-once one is reached. The second send then finds nobody, the first listener
        // included.
        dispatcher->removeAllEventListeners();
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("second", {0}, false), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 3);
    EXPECT_EQ(send(Code::BEGAN, touches.all()), CallLog{"first:began:0"});
    EXPECT_TRUE(send(Code::BEGAN, touches.all()).empty());
}

TEST_F(EventTouchDispatchTest, ClaimedTouchesAreRetainedUntilTheyEnd)
{
    TouchSet touches(1);
    Touch* touch = touches[0];
    auto* listener = oneByOne("l", {0}, false);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    send(Code::BEGAN, touches.all());
    // One reference belongs to the touch set and the second to the claim. The claim must own its
    // touch, or the listener could be left with a pointer to a deleted object between phases.
    EXPECT_EQ(touch->getReferenceCount(), 2u);
    send(Code::ENDED, touches.all());
    EXPECT_EQ(touch->getReferenceCount(), 1u);
}

TEST_F(EventTouchDispatchTest, PausedListenerForgetsTouchesThatEndedMeanwhile)
{
    // The touch object is reused for the next finger, as a new touch could be
    // allocated at the address of the old one.
    TouchSet touches(1);
    Node* node = addNode(scene);
    auto* listener = oneByOne("l", {}, false);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // Replaces the callback built with an empty claim list by one that claims whatever it is
    // offered.
    listener->onTouchBegan = [this](Touch* t, Event*) {
        record("l", "began", t);
        return true;
    };
    send(Code::BEGAN, touches.all());
    // The pause comes between BEGAN and ENDED, so the listener never hears that its touch ended.
    // The claim must go all the same, which the empty claim list and the count of 1 confirm.
    node->pause();
    EXPECT_TRUE(send(Code::ENDED, touches.all()).empty());
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    EXPECT_EQ(touches[0]->getReferenceCount(), 1u);

    node->resume();
    // A later touch that happens to be the same object is not taken for the old one.
    EXPECT_TRUE(send(Code::MOVED, touches.all()).empty());
}

TEST_F(EventTouchDispatchTest, RemovedListenerDropsItsClaims)
{
    TouchSet touches(1);
    auto* listener = oneByOne("l", {0}, false);
    // Keeps the listener alive past its removal, so that its claims can still be read. The release
    // at the end balances it.
    listener->retain();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    send(Code::BEGAN, touches.all());
    EXPECT_EQ(touches[0]->getReferenceCount(), 2u);
    dispatcher->removeEventListener(listener);
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    EXPECT_EQ(touches[0]->getReferenceCount(), 1u);
    listener->release();
}

TEST_F(EventTouchDispatchTest, TouchesWithoutListenersAreHarmless)
{
    TouchSet touches(2);
    // The log would be empty here in any case, so what counts is that both calls return, with no
    // listener registered and with an empty touch list.
    EXPECT_TRUE(send(Code::BEGAN, touches.all()).empty());
    EXPECT_TRUE(send(Code::BEGAN, {}).empty());
}

} // namespace
} // namespace ember
