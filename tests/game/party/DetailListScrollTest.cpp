// How the detail view's vertical lists (the macro picker, the skill list)
// follow the finger and coast after it leaves: the drag law, the coasting
// on a fixed step, and the screen routing the finger to the open list.
#include <gtest/gtest.h>

#include <cmath>

#include "MacroTestSupport.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/SkillListLayer.h"

namespace {

using formationtest::kHeight;
using macrotest::MacroTest;
using ember::Vec2;

class DetailListScrollTest : public MacroTest
{
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        if (IsSkipped()) return;
        user->ownedMacroCodes = {0, 1101, 1102, 1103, 1104, 1105};
        openPage();
        if (HasFatalFailure()) return;
        page->onConditionButton(button("macro.slot.1.condition"));
        picker = page->macroPicker;
        ASSERT_NE(picker, nullptr);
    }

    void placeAt(float y) { picker->setPosition(picker->getPositionX(), y); }

    // A finger put down, moved through the points a frame apart and lifted
    // at the last, with no frame after the lift.
    void swipe(const std::vector<Vec2>& path)
    {
        ember::test::Finger one = finger();
        one.down(path.front());
        for (std::size_t i = 1; i < path.size(); ++i) {
            frames(1);
            one.move(path[i]);
        }
        one.up(path.back());
    }

    BattleMacroLayer* picker = nullptr;
};

TEST_F(DetailListScrollTest, TheFingerIsFollowedAndMoreThanFollowedBelowTheStart)
{
    struct Case
    {
        float y;
        float dy;
        float after;
    };
    const Case cases[] = {
        {0, 10, 10},
        {300, -25, 275},
        // Below its start the list moves by 1 - y / H of the step.
        {-100, -10, -100 - 10 * (1 + 100 / kHeight)},
        // Above the visible height by the step, as (y + L) / H passes 1.
        {700, -10, 690},
    };
    for (const Case& c : cases) {
        placeAt(c.y);
        EXPECT_TRUE(picker->scrollBy(Vec2(3, c.dy)));
        EXPECT_FLOAT_EQ(picker->getPositionY(), c.after) << c.y;
        EXPECT_EQ(picker->scrollPosition, picker->getPosition());
        EXPECT_FLOAT_EQ(picker->scrollVelocity, -c.dy);
    }
    // A tick every 100 points dragged.
    picker->scrollDistance = 0;
    services.calls.clear();
    for (int i = 0; i < 6; ++i) picker->scrollBy(Vec2(0, 20));
    EXPECT_EQ(services.calls, std::vector<std::string>{"effect sound/se_click2.wav"});
    EXPECT_FLOAT_EQ(picker->scrollDistance, 0);
}

TEST_F(DetailListScrollTest, CoastsOnAFixedStepAndStopsAtATenthOfAPoint)
{
    constexpr float dt = 1.0f / 60.0f;
    // Released below its start without speed: pulled up by 5 dt of the
    // excess, first step 2.5 points.
    placeAt(-30);
    picker->scrollVelocity = 0;
    picker->startCoasting();
    EXPECT_EQ(picker->scrollState, 2);
    picker->updateScroll(dt);
    EXPECT_NEAR(picker->getPositionY(), -27.5f, 1e-4f);
    float previous = 2.5f;
    int steps = 1;
    while (picker->scrollState == 2 && steps < 1000) {
        const float y = picker->getPositionY();
        picker->updateScroll(dt);
        const float step = picker->getPositionY() - y;
        if (picker->scrollState == 2) previous = step;
        else EXPECT_LE(std::fabs(step), 0.1f);
        ++steps;
    }
    EXPECT_EQ(picker->scrollState, 0);
    EXPECT_GT(std::fabs(previous), 0.1f);
    // The last step was a twelfth of what was left: a little over a point.
    EXPECT_LT(picker->getPositionY(), -1.0f);
    EXPECT_GT(picker->getPositionY(), -1.11f);
    EXPECT_EQ(picker->scrollPosition, picker->getPosition());

    // Within its range it goes on the finger's way, slowing by 5 dt a frame.
    placeAt(100);
    picker->scrollVelocity = -12;
    picker->startCoasting();
    picker->updateScroll(dt);
    EXPECT_NEAR(picker->getPositionY(), 100 + 12 * (1 - 5 * dt), 1e-4f);
    // At rest and in range it stays.
    placeAt(30);
    picker->scrollVelocity = 0;
    picker->startCoasting();
    picker->updateScroll(dt);
    EXPECT_EQ(picker->scrollState, 0);
    EXPECT_FLOAT_EQ(picker->getPositionY(), 30);
}

TEST_F(DetailListScrollTest, TheScreenRoutesTheFingerToTheOpenList)
{
    swipe({Vec2(300, 300), Vec2(300, 312), Vec2(300, 324)});
    EXPECT_EQ(picker->scrollState, 2);
    EXPECT_FLOAT_EQ(picker->scrollVelocity, -12);
    const float released = picker->getPositionY();
    EXPECT_FLOAT_EQ(released, 24);
    frames(1);
    EXPECT_GT(picker->getPositionY(), released);

    // The skill list the same while it is open.
    page->onCloseButton(nullptr);
    page->onSkillButton(page->skillButton);
    SkillListLayer* list = page->skillListLayer;
    ASSERT_NE(list, nullptr);
    swipe({Vec2(300, 300), Vec2(300, 290)});
    EXPECT_EQ(list->scrollState, 2);
    EXPECT_FLOAT_EQ(list->scrollVelocity, 10);
}

} // namespace
