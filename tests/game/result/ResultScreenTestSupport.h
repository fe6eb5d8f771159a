// Helpers of the result screen tests: the battle of the reward tests just
// ended (region 2, stage 3 cleared, its progress in the battle file), the
// screen opened through the router on a headless 960 x 640 view, drawn
// frame by frame on a fixed clock, and taps sent through the view, on a
// point or on a button found by name the way a scripted player finds it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "RewardTestSupport.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionScene.h"
#include "ember/ui/UiInspector.h"
#include "game/result/ResultScene.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/PopupTestSupport.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace resulttest {

using ember::Vec2;

// 2-3 cleared with 200 ether and 30 stolen coins saved: (8710 + 230) x 2
// gold and 50 rank points; unit 10003 earned its level.
constexpr std::int32_t kClearGold = 17880;
constexpr std::int32_t kClearPoints = 50;
constexpr double kGoldBefore = 1000;
constexpr std::size_t kStartingItems = 8;

// Every button picture is a 48-point square.
constexpr int kButtonSize = 48;
inline const char* const kButtonFrames[] = {
    "btn_shot_n.png",  "btn_shot_s.png",         "btn_small_n.png",        "btn_small_s.png",
    "btn_trash_n.png", "btn_checkToggle_n.png", "btn_checkToggle_s.png",
};

// Packs alternate hood and robe (groups 1 and 2 of the stage's five), all
// at level 1.
inline RewardDraw hoodsAndRobes()
{
    return [pack = 0](int low, int high) mutable {
        if (low == 0 && high == 4) return pack++ % 2 == 0 ? 3 : 4;
        return low == 0 ? 1 : low;
    };
}

class ResultScreenTest : public gametest::RewardTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        RewardTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(480, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        useSteppedClock();
        writeButtonSheet();
        registerScreen(ScreenId::Result, [this] { return ResultScene::createScene(BoardArt::Mode::Full, draw); });
        endCampaignBattle(2);
    }

    void TearDown() override
    {
        clearScreenRegistry();
        if (view) closeScene();
        RewardTest::TearDown();
    }

    // A saved game with region 2's third stage open, at the end of a battle
    // there: cleared with `packs` packs, unit 10003 the best. The battle
    // file holds the progress, and the game reads it back as on a start.
    void endCampaignBattle(std::int32_t packs)
    {
        user->gold = kGoldBefore;
        user->stageBestWave[7] = 0;
        endBattle(2, 3, 15, true, packs, 300);
        saveProgress(200, 30, {{10003, 80}});
        ASSERT_TRUE(user->save(kSaveKindSlot));
        user = reload();
        ASSERT_TRUE(user->hasBattleProgress());
    }

    // The buttons of the screen and of its pop-ups, and the pop-up boxes.
    void writeButtonSheet()
    {
        std::vector<popuptest::Frame> buttons = popuptest::buttonFrames();
        for (const char* name : kButtonFrames) buttons.push_back({name, kButtonSize, kButtonSize});
        popuptest::writeSheetInto(dir.path(), "ui/buttonList", buttons);
        popuptest::writeSheetInto(dir.path(), "ui/popUp", popuptest::popupFrames());
    }

    // The result screen as the battle's tap opens it, entered.
    ResultScene* openResult()
    {
        ember::Scene* scene = createScreen(ScreenId::Result);
        if (!scene) {
            ADD_FAILURE() << "no result scene";
            return nullptr;
        }
        director->replaceScene(scene);
        frames(1);
        return runningResult();
    }

    ResultScene* runningResult() const
    {
        for (ember::Node* child : director->getRunningScene()->getChildren()) {
            if (auto* screen = dynamic_cast<ResultScene*>(child)) return screen;
        }
        return nullptr;
    }

    // Runs the reveal to its last step.
    void revealAll(ResultScene* screen)
    {
        framesUntil([&] { return screen->step == kResultReady; }, 2000);
        ASSERT_EQ(screen->step, kResultReady);
    }

    ember::test::Finger finger() const { return ember::test::Finger(view); }

    // The button of that name as a scripted player finds it; empty name
    // when the screen does not list it.
    ember::ui::inspector::TapButton listed(const std::string& name) const
    {
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return button;
        }
        return {};
    }

    // Leaves by the named button and follows the fade to the next screen;
    // its name.
    std::string leaveBy(const std::string& button)
    {
        if (!tapListed(button)) return "not listed";
        auto* fade = dynamic_cast<ember::TransitionScene*>(director->getNextScene());
        if (!fade) return "stayed";
        ember::Scene* next = fade->getInScene();
        framesUntil([&] { return director->getRunningScene() == next; }, 60);
        return director->getRunningScene()->getName();
    }

    RewardDraw draw = gametest::robeDraw;
};

} // namespace resulttest
