// A screen's input: leaving removes every listener before the next screen
// is built, so that screen keeps the listeners it registers as it builds;
// when it cannot be built the screen listens again and stays. And the hand
// rule: a finger beyond the ones a screen follows reaches nothing of it, a
// cancelled touch reaches its cancel handler (or, for a screen without one,
// ends where it began), and no key reaches it while a finger is down.
#include <gtest/gtest.h>

#include <cmath>

#include "game/shell/ShellTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Touch.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "game/ListeningScreen.h"

namespace {

using gametest::ListeningLayer;
using gametest::registerListeningScreen;
using ember::Vec2;

class ScreenInputTest : public shelltest::ShellTest
{
};

// A screen that follows `fingers` fingers and logs what reaches it: its
// touches by finger and phase, its keys, and the presses of a 100-point
// button at (200, 200).
class LoggingLayer : public ember::Layer
{
public:
    static LoggingLayer* create(int fingers)
    {
        auto* layer = new LoggingLayer();
        layer->init();
        layer->autorelease();
        layer->_input.listen(layer, 1, fingers);
        ember::MenuItem* button = ember::MenuItem::create([layer](ember::Ref*) { layer->log.push_back("press"); });
        button->setContentSize(ember::Size(100, 100));
        button->setPosition(200, 200);
        ember::Menu* menu = ember::Menu::create(button, nullptr);
        menu->setPosition(Vec2::ZERO);
        layer->addChild(menu);
        return layer;
    }

    void onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*) override { note("began", touches); }
    void onTouchesMoved(const std::vector<ember::Touch*>& touches, ember::Event*) override { note("moved", touches); }
    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*) override { note("ended", touches); }
    void onTouchesCancelled(const std::vector<ember::Touch*>& touches, ember::Event*) override
    {
        note("cancelled", touches);
    }
    void onKeyReleased(ember::EventKeyboard::KeyCode, ember::Event*) override { log.push_back("key"); }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;

private:
    void note(const char* phase, const std::vector<ember::Touch*>& touches)
    {
        for (const ember::Touch* touch : touches) log.push_back(std::string(phase) + " " + std::to_string(touch->getID()));
    }

    ScreenInput _input;
};

class HandRuleTest : public ScreenInputTest
{
protected:
    LoggingLayer* open(int fingers)
    {
        registerScreen(ScreenId::Credits, [fingers]() -> ember::Scene* {
            ember::Scene* scene = ember::Scene::create();
            scene->addChild(LoggingLayer::create(fingers));
            return scene;
        });
        start(ScreenId::Credits);
        return runningLayer<LoggingLayer>();
    }

    ember::test::Finger finger(intptr_t id) const { return ember::test::Finger(view, id); }

    const Vec2 kButton{200, 200};
    const Vec2 kAway{600, 400};
};

using Log = std::vector<std::string>;

TEST_F(HandRuleTest, AFingerBeyondTheOnesTheScreenFollowsReachesNothingOfIt)
{
    LoggingLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    // Each finger in its own event, as the window layer sends them.
    ember::test::Finger one = finger(1);
    ember::test::Finger two = finger(2);
    one.down(kAway);
    two.down(kButton);
    two.move(kButton + Vec2(1, 1));
    two.up(kButton);
    two.down(kAway + Vec2(50, 0));
    one.move(kAway + Vec2(0, 20));
    two.up(kAway + Vec2(50, 0));
    one.up(kAway + Vec2(0, 20));
    EXPECT_EQ(layer->take(), (Log{"began 0", "moved 0", "ended 0"}));

    // A finger on a button is the screen's one finger too.
    one.down(kButton);
    two.down(kAway);
    two.up(kAway);
    one.up(kButton);
    EXPECT_EQ(layer->take(), (Log{"press"}));

    // The second finger still down when the first lifts keeps the screen's
    // hand full until it lifts too.
    one.down(kAway);
    two.down(kAway);
    one.up(kAway);
    finger(3).tap(kButton);
    two.up(kAway);
    finger(3).tap(kButton);
    EXPECT_EQ(layer->take(), (Log{"began 0", "ended 0", "press"}));
}

TEST_F(HandRuleTest, AScreenThatPinchesFollowsTwoFingers)
{
    LoggingLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    ember::test::Finger one = finger(1);
    ember::test::Finger two = finger(2);
    one.down(kAway);
    two.down(kAway + Vec2(100, 0));
    finger(3).tap(kButton);
    two.up(kAway + Vec2(100, 0));
    one.up(kAway);
    EXPECT_EQ(layer->take(), (Log{"began 0", "began 1", "ended 1", "ended 0"}));
}

TEST_F(HandRuleTest, ACancelledTouchReachesTheScreensCancelAndKeysWaitForTheFingerToLift)
{
    LoggingLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    ember::test::Finger one = finger(1);
    one.down(kAway);
    backKey();
    EXPECT_EQ(layer->take(), (Log{"began 0"})) << "no key while a finger is down";
    // As the window layer does when it loses the focus.
    view->cancelAllTouches();
    backKey();
    one.up(kAway);
    EXPECT_EQ(layer->take(), (Log{"cancelled 0", "key"})) << "the late lift of a cancelled touch goes nowhere";
}

// A screen that forgets cancelled touches: it drags something from where a
// touch begins to where it ends, and logs each end with its place.
class DraggingLayer : public ember::Layer
{
public:
    static DraggingLayer* create()
    {
        auto* layer = new DraggingLayer();
        layer->init();
        layer->autorelease();
        layer->_input.listen(layer, 1);
        return layer;
    }

    void onTouchesEnded(const std::vector<ember::Touch*>& touches, ember::Event*) override
    {
        for (const ember::Touch* touch : touches) {
            const Vec2 end = touch->getLocation();
            const Vec2 moved = end - touch->getStartLocation();
            log.push_back("ended " + std::to_string(touch->getID()) + " at " + point(end) + " moved " + point(moved) +
                          (touch->getDelta() == Vec2::ZERO ? " still" : ""));
        }
    }

    std::vector<std::string> log;

private:
    static std::string point(const Vec2& at)
    {
        return std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y));
    }

    ScreenInput _input;
};

TEST_F(HandRuleTest, AScreenThatForgetsCancelledTouchesHasThemLiftedWhereTheyBegan)
{
    registerScreen(ScreenId::Credits, []() -> ember::Scene* {
        ember::Scene* scene = ember::Scene::create();
        scene->addChild(DraggingLayer::create());
        return scene;
    });
    start(ScreenId::Credits);
    DraggingLayer* layer = runningLayer<DraggingLayer>();
    ASSERT_NE(layer, nullptr);
    ember::test::Finger one = finger(1);
    one.down(Vec2(300, 200));
    one.move(Vec2(420, 260));
    view->cancelAllTouches();
    one.up(Vec2(420, 260));
    EXPECT_EQ(layer->log, (Log{"ended 0 at 300,200 moved 0,0 still"}));

    // A lift as usual ends where the finger is.
    layer->log.clear();
    one.down(Vec2(300, 200));
    one.move(Vec2(330, 200));
    one.up(Vec2(330, 200));
    ASSERT_EQ(layer->log.size(), 1u);
    EXPECT_EQ(layer->log[0].substr(0, 26), "ended 0 at 330,200 moved 3");
}

TEST_F(ScreenInputTest, TheScreenLeftForTakesTheTouchesAfterTheFade)
{
    const auto creditsTouches = registerListeningScreen(ScreenId::Credits);
    const auto epilogueTouches = registerListeningScreen(ScreenId::Epilogue);
    start(ScreenId::Credits);
    tap();
    ASSERT_EQ(*creditsTouches, 1);

    ASSERT_TRUE(runningLayer<ListeningLayer>()->leaveTo(ScreenId::Epilogue, 0.5));
    runFor(0.6);
    ASSERT_EQ(runningName(), screenSceneName(ScreenId::Epilogue));
    tap();
    EXPECT_EQ(*epilogueTouches, 1);
    EXPECT_EQ(*creditsTouches, 1) << "the screen left hears nothing more";
}

TEST_F(ScreenInputTest, WhenTheNextScreenCannotBeBuiltTheScreenListensAgainAndStays)
{
    const auto touches = registerListeningScreen(ScreenId::Credits);
    registerScreen(ScreenId::Epilogue, []() -> ember::Scene* { return nullptr; });
    start(ScreenId::Credits);

    EXPECT_FALSE(runningLayer<ListeningLayer>()->leaveTo(ScreenId::Epilogue, 0.5));
    runFor(0.6);
    EXPECT_EQ(runningName(), screenSceneName(ScreenId::Credits));
    tap();
    EXPECT_EQ(*touches, 1);
}

TEST_F(ScreenInputTest, ALeaveThatFailsFromAButtonGivesBackEveryListenerTheButtonsToo)
{
    const auto touches = registerListeningScreen(ScreenId::Credits);
    registerScreen(ScreenId::Epilogue, []() -> ember::Scene* { return nullptr; });
    start(ScreenId::Credits);
    ListeningLayer* layer = runningLayer<ListeningLayer>();
    ASSERT_NE(layer, nullptr);
    int presses = 0;
    int stays = 0;
    int wheelTurns = 0;
    ember::MenuItem* button = ember::MenuItem::create([&](ember::Ref*) {
        ++presses;
        if (!layer->leaveTo(ScreenId::Epilogue, 0.5)) ++stays;
    });
    button->setContentSize(ember::Size(100, 100));
    button->setPosition(100, 100);
    ember::Menu* menu = ember::Menu::create(button, nullptr);
    menu->setPosition(ember::Vec2::ZERO);
    layer->addChild(menu);
    layer->addListener(ember::EventListenerCustom::create("wheel", [&](ember::EventCustom*) { ++wheelTurns; }));
    frame();

    for (int press = 0; press < 2; ++press) {
        ember::test::Finger(view).tap(ember::Vec2(100, 100));
        runFor(0.6);
    }
    EXPECT_EQ(presses, 2) << "the button takes presses after the leave it made failed";
    EXPECT_EQ(stays, 2);
    EXPECT_EQ(runningName(), screenSceneName(ScreenId::Credits));
    tap();
    EXPECT_EQ(*touches, 1);
    director->getEventDispatcher()->dispatchCustomEvent("wheel");
    EXPECT_EQ(wheelTurns, 1) << "the screen's own further listener is back";
}

} // namespace
