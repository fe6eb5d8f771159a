// A screen's input: leaving removes every listener before the next screen
// is built, so that screen keeps the listeners it registers as it builds;
// when it cannot be built the screen listens again and stays.
#include <gtest/gtest.h>

#include "game/shell/ShellTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventListenerCustom.h"
#include "game/ListeningScreen.h"

namespace {

using gametest::ListeningLayer;
using gametest::registerListeningScreen;

class ScreenInputTest : public shelltest::ShellTest
{
};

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
