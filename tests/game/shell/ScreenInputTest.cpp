// A screen's input: leaving removes every listener before the next screen
// is built, so that screen keeps the listeners it registers as it builds;
// when it cannot be built the screen listens again and stays.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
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

} // namespace
