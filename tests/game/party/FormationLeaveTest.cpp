// Every way off the formation screen leaves the next screen listening: the
// confirm, leaving the tutorial, and the discharge that builds the screen
// anew. The listeners that screen registers as it builds outlive the
// formation screen's leaving.
#include <gtest/gtest.h>

#include <functional>

#include "FormationTestSupport.h"
#include "game/ListeningScreen.h"

namespace {

using formationtest::FormationTest;

class FormationLeaveTest : public FormationTest
{
};

TEST_F(FormationLeaveTest, TheScreenLeftForTakesTouches)
{
    struct Case
    {
        const char* what;
        std::int32_t tutorialProgress;
        ScreenId next;
        std::function<void(FormationScene*)> leave;
    };
    const Case cases[] = {
        {"confirm", kTutorialFinished, ScreenId::WorldMap,
         [](FormationScene* screen) { screen->onConfirm(screen->confirmButton); }},
        {"leaving the tutorial", 10, ScreenId::WorldMap,
         [](FormationScene* screen) {
             screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
             screen->skipTutorialCallback(nullptr);
         }},
        {"discharge", kTutorialFinished, ScreenId::Formation,
         [](FormationScene* screen) {
             screen->onDetail(screen->detailButton);
             screen->onDischarge(screen->dischargeButton);
             screen->popupConfirmCallback(nullptr);
         }},
    };
    for (const Case& c : cases) {
        user->tutorialProgress = c.tutorialProgress;
        registerFormationScreen();
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr) << c.what;
        // Registered once the screen runs: the discharge builds it anew.
        const auto touches = gametest::registerListeningScreen(c.next);
        c.leave(screen);
        frames(30);
        EXPECT_EQ(director->getRunningScene()->getName(), screenSceneName(c.next)) << c.what;
        finger().tap(ember::Vec2(formationtest::kWidth / 2, formationtest::kHeight / 2));
        EXPECT_EQ(*touches, 1) << c.what;
    }
}

} // namespace
