/*
 * Tests event listeners, touches and event objects without a dispatcher: callbacks are run by
 * calling what getOnEvent returns, or the callback field itself. The listeners come from create()
 * and are left to the autorelease pool, which the fixture empties after each test. Touches and
 * events are made directly, and a Touch made with new has to be released by its test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/EventAcceleration.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventFocus.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/EventListenerAcceleration.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/EventTouch.h"
#include "ember/base/Touch.h"

namespace ember {
namespace {

class EventListenerTest : public ::testing::Test
{
protected:
    // Listeners from create() and clone() are never released by the tests. Clearing the pool drops
    // them here, so none lives on into the next test.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(EventListenerTest, NewListenersAreUnregisteredPausedAndEnabled)
{
    auto* listener = EventListenerTouchOneByOne::create();
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_EQ(listener->getFixedPriority(), 0);
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_FALSE(listener->isSwallowTouches());
}

TEST_F(EventListenerTest, KindsCarryTheirTypeAndListenerID)
{
    struct Case
    {
        // Not owned by the table; the autorelease pool keeps the listener alive until TearDown.
        EventListener* listener;
        EventListener::Type type;
        std::string id;
    };
    const Case cases[] = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__em_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__em_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__em_keyboard"},
        {EventListenerAcceleration::create(nullptr), EventListener::Type::ACCELERATION, "__em_acceleration"},
        {EventListenerCustom::create("game_saved", nullptr), EventListener::Type::CUSTOM, "game_saved"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.listener, nullptr) << c.id;
        EXPECT_EQ(c.listener->getType(), c.type) << c.id;
        EXPECT_EQ(c.listener->getListenerID(), c.id);
    }
    // Pins the numeric values, so that adding or moving an enumerator ahead of these two shows up
    // as a failure.
    EXPECT_EQ(static_cast<int>(EventListener::Type::ACCELERATION), 5);
    EXPECT_EQ(static_cast<int>(EventListener::Type::CUSTOM), 8);
}

TEST_F(EventListenerTest, AvailabilityFollowsTheCallbacksSet)
{
    auto* oneByOne = EventListenerTouchOneByOne::create();
    // A move callback alone is not enough: for this kind, onTouchBegan decides availability.
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(allAtOnce->checkAvailable());
    // Here any one phase will do, in contrast to the one-by-one kind; an end callback suffices.
    allAtOnce->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(allAtOnce->checkAvailable());

    auto* keyboard = EventListenerKeyboard::create();
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    // The kinds treat a null callback differently: an acceleration listener still counts as
    // available, a custom one does not.
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable());
}

TEST_F(EventListenerTest, KeyboardListenerSplitsPressesAndReleases)
{
    std::vector<std::string> calls;
    auto* listener = EventListenerKeyboard::create();
    // Assigned after create: the internal callback reads the fields at call time.
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    // onKeyPressed was never set, so the press must be dropped quietly; calling an empty
    // std::function would throw. Only the release reaches the log, with 6 as the value of
    // KEY_BACK.
    listener->getOnEvent()(&press);
    listener->getOnEvent()(&release);
    EXPECT_EQ(calls, (std::vector<std::string>{"released 6"}));
}

TEST_F(EventListenerTest, AccelerationListenerGetsTheCopiedSample)
{
    Acceleration sample;
    sample.x = 0.5;
    sample.z = -1.0;
    sample.timestamp = 3.0;
    EventAcceleration event(sample);
    sample.x = 9.0; // the event holds its own copy

    // Written by the callback through references and compared after the call, which also shows
    // that it ran at all.
    double seenX = 0.0, seenZ = 0.0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* acc, Event* e) {
        seenX = acc->x;
        seenZ = acc->z;
        EXPECT_EQ(e, &event);
    });
    listener->getOnEvent()(&event);
    EXPECT_EQ(seenX, 0.5);
    EXPECT_EQ(seenZ, -1.0);

    // Without a callback the event calls nothing (and does not crash).
    EventListenerAcceleration::create(nullptr)->getOnEvent()(&event);
}

TEST_F(EventListenerTest, CloneCopiesCallbacksAndClaimsButNotRegistration)
{
    // The test owns this one reference; each listener that claims the touch adds another.
    Touch* touch = new Touch();
    auto* source = EventListenerTouchOneByOne::create();
    int began = 0;
    source->onTouchBegan = [&](Touch*, Event*) { ++began; return true; };
    source->setSwallowTouches(true);
    source->addClaimedTouch(touch);
    // This and the next three calls move the state away from the values a new listener has. If
    // clone copied any of them, the expectations on the copy below would fail.
    source->setRegistered(true);
    source->setPaused(false);
    source->setFixedPriority(4);
    source->setEnabled(false);

    auto* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSwallowTouches());
    // Both lists hold the same Touch pointer; the touch itself is not duplicated.
    EXPECT_EQ(copy->getClaimedTouches(), std::vector<Touch*>{touch});
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->getFixedPriority(), 0);
    // The copied callback still refers to the local counter, so calling it through the copy raises
    // began.
    copy->onTouchBegan(touch, nullptr);
    EXPECT_EQ(began, 1);

    // Both listeners hold their claim on the touch.
    EXPECT_EQ(touch->getReferenceCount(), 3u);
    // Tries both ways of giving up a claim, all at once and one by one. Each drops one reference,
    // taking the count from 3 to 1.
    source->clearClaimedTouches();
    copy->removeClaimedTouch(touch);
    EXPECT_EQ(touch->getReferenceCount(), 1u);
    touch->release();

    // A custom listener's ID is its event name, so the clone has to take over the name as well as
    // the callback.
    auto* custom = EventListenerCustom::create("evt", [](EventCustom*) {});
    auto* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "evt");
    EXPECT_TRUE(customCopy->checkAvailable());
}

TEST_F(EventListenerTest, TouchInfoCapturesTheStartPointOnce)
{
    Touch touch;
    // The first report has no earlier point to refer to, so the current, previous and start
    // locations all become (10, 20).
    touch.setTouchInfo(3, 10.0f, 20.0f, 0.5f, 1.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_EQ(touch.getMaxForce(), 1.0f);

    // A later report moves the current point into previous and leaves the start alone. The force
    // arguments may be left out.
    touch.setTouchInfo(3, 15.0f, 26.0f);
    EXPECT_EQ(touch.getLocationInView(), Vec2(15, 26));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
}

TEST_F(EventListenerTest, TouchLocationIsInGLCoordinates)
{
    Director* director = Director::getInstance();
    // Sets the window size before convertToGL is used, both by the test and for the touch's own
    // locations.
    director->setWinSize(Size(960, 640));
    Touch touch;
    touch.setTouchInfo(0, 100.0f, 40.0f);
    // The second report makes (100, 40) the previous point. View y falls from 40 to 30, so the
    // touch moved up the screen.
    touch.setTouchInfo(0, 110.0f, 30.0f);
    EXPECT_EQ(touch.getLocation(), director->convertToGL(Vec2(110, 30)));
    EXPECT_EQ(touch.getPreviousLocation(), director->convertToGL(Vec2(100, 40)));
    // Origin moves to the bottom left: y grows upwards.
    EXPECT_GT(touch.getLocation().y, touch.getPreviousLocation().y);
    // Drops the director along with the window size set above, so later tests do not inherit it.
    Director::destroyInstance();
}

TEST_F(EventListenerTest, EventsStartUnstoppedWithTheirType)
{
    EventTouch touchEvent;
    EXPECT_EQ(touchEvent.getType(), Event::Type::TOUCH);
    EXPECT_FALSE(touchEvent.isStopped());
    EXPECT_EQ(touchEvent.getCurrentTarget(), nullptr);
    // Checks reserved space, not contents: the list has room for at least 15 touches before it
    // must grow.
    EXPECT_GE(touchEvent.getTouches().capacity(), 15u);
    touchEvent.stopPropagation();
    EXPECT_TRUE(touchEvent.isStopped());

    EventCustom custom("level_up");
    EXPECT_EQ(custom.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(custom.getEventName(), "level_up");
    EXPECT_EQ(custom.getUserData(), nullptr);
    // User data is a plain pointer to a local here; the event is expected to give back the same
    // address.
    int payload = 0;
    custom.setUserData(&payload);
    EXPECT_EQ(custom.getUserData(), &payload);

    // Made-up addresses that point to no widget. They serve only to be stored and compared, and
    // must not be dereferenced.
    auto* losing = reinterpret_cast<ui::Widget*>(0x10);
    auto* gaining = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus focus(losing, gaining);
    EXPECT_EQ(focus.getType(), Event::Type::FOCUS);
    EXPECT_EQ(focus.getWidgetLoseFocus(), losing);
    EXPECT_EQ(focus.getWidgetGetFocus(), gaining);
}

} // namespace
} // namespace ember
