// The scroll menu under a finger sent through the GL view: a table of lifts
// around the start point that press or cancel the button, a drag that
// scrolls the list underneath without pressing, a press cancelled by the
// system or by the menu leaving the stage, and touches beside every button.
#include "game/ui/ScrollMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "ember/2d/menu/MenuItem.h"
#include "ember/ui/ScrollView.h"
#include "tests/ember/ui/ScrollTestSupport.h"

namespace {

using ember::Vec2;

// The 480-point surface's centre, where the menu puts an item at (0, 0).
const Vec2 kCentre(240.0f, 240.0f);

class ScrollMenuTest : public ember::test::ScrollSceneTest
{
protected:
    // A 100-point square button at the centre of the window.
    ember::MenuItem* button()
    {
        ember::MenuItem* item = ember::MenuItem::create([this](ember::Ref*) { ++presses; });
        item->setContentSize(ember::Size(100, 100));
        return item;
    }

    // A scroll menu of `item` on the scene, drawn once.
    ScrollMenu* shownMenu(ember::MenuItem* item)
    {
        ScrollMenu* menu = ScrollMenu::create(item);
        scene->addChild(menu);
        frame();
        return menu;
    }

    int presses = 0;
};

TEST_F(ScrollMenuTest, OnlyALiftWithinFifteenPointsOnEachAxisPresses)
{
    ember::MenuItem* item = button();
    ScrollMenu* menu = ScrollMenu::create(item, nullptr);
    ASSERT_NE(menu, nullptr);
    scene->addChild(menu);
    frame();

    struct Lift
    {
        const char* what;
        std::vector<Vec2> moves;
        Vec2 lift;
        bool presses;
    };
    const Lift lifts[] = {
        {"in place", {}, {0, 0}, true},
        {"15 right", {}, {15, 0}, true},
        {"15.5 right", {}, {15.5f, 0}, false},
        {"15 left", {}, {-15, 0}, true},
        {"15.5 left", {}, {-15.5f, 0}, false},
        {"15 up", {}, {0, 15}, true},
        {"15.5 down", {}, {0, -15.5f}, false},
        {"12 right and 12 up (17 long)", {}, {12, 12}, true},
        {"out 20 and back to 10", {{20, 0}}, {10, 0}, true},
        {"out 20 and lifted there", {{20, 0}}, {20, 0}, false},
    };
    for (const Lift& l : lifts) {
        presses = 0;
        ember::test::Finger f = finger();
        f.down(kCentre);
        for (const Vec2& move : l.moves) f.move(kCentre + move);
        f.up(kCentre + l.lift);
        EXPECT_EQ(presses, l.presses ? 1 : 0) << l.what;
        EXPECT_EQ(menu->getState(), ember::Menu::State::WAITING) << l.what;
        EXPECT_FALSE(item->isSelected()) << l.what;
        // Through the view's pixels and back: within a rounding.
        EXPECT_TRUE(menu->startLocation.fuzzyEquals(kCentre, 0.01f)) << l.what;
        EXPECT_TRUE(menu->endLocation.fuzzyEquals(kCentre + l.lift, 0.01f)) << l.what;
    }
}

TEST_F(ScrollMenuTest, TheListUnderneathScrollsWithADragThatStartsOnAButton)
{
    ember::ui::ScrollView* list = ember::ui::ScrollView::create();
    list->setDirection(ember::ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(ember::Size(200, 200));
    list->setInnerContainerSize(ember::Size(200, 1000));
    list->setPosition(Vec2(140, 140));
    scene->addChild(list);
    // A menu inside the list with its button at the window's centre.
    ember::MenuItem* item = button();
    ScrollMenu* menu = ScrollMenu::create(item);
    list->addChild(menu);
    menu->setPosition(kCentre - list->getPosition() - list->getInnerContainerPosition());
    frame();
    const float top = list->getInnerContainerPosition().y;

    drag(path(kCentre, kCentre + Vec2(0, 60), 6));
    run(3.0f);
    EXPECT_EQ(presses, 0);
    EXPECT_GT(list->getInnerContainerPosition().y, top + 50.0f) << "the list took the drag";

    // Scrolled back into the list's view (it shows the button only there),
    // the button that moved with the list still presses.
    list->jumpToTop();
    frame();
    const Vec2 back = item->convertToWorldSpace(Vec2(50, 50));
    ASSERT_TRUE(ember::Rect(list->getPosition(), list->getContentSize()).containsPoint(back));
    finger().tap(back);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollMenuTest, ACancelledPressUnselectsAndTheNextTouchIsTaken)
{
    ember::MenuItem* item = button();
    ScrollMenu* menu = shownMenu(item);

    ember::test::Finger f = finger();
    f.down(kCentre);
    EXPECT_TRUE(item->isSelected());
    f.cancel(kCentre);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(menu->getState(), ember::Menu::State::WAITING);

    finger().tap(kCentre);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollMenuTest, LeavingTheStageMidPressLetsTheButtonUpAndItsLateLiftPressesNothing)
{
    ember::MenuItem* item = button();
    ScrollMenu* menu = shownMenu(item);

    ember::test::Finger f = finger();
    f.down(kCentre);
    ASSERT_TRUE(item->isSelected());
    menu->retain();
    menu->removeFromParent();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), ember::Menu::State::WAITING);
    // Back before the finger lifts: that touch is no longer the menu's.
    scene->addChild(menu);
    menu->release();
    f.up(kCentre);
    EXPECT_EQ(presses, 0);
}

TEST_F(ScrollMenuTest, ASecondFingerLeavesTheFirstFingersPressAlone)
{
    ember::MenuItem* item = button();
    ScrollMenu* menu = shownMenu(item);

    // Each finger in its own event, as the window layer sends them: the
    // second lands beside the button, then on it, and lifts far away.
    for (const Vec2& second : {kCentre + Vec2(200, 200), kCentre + Vec2(10, 10)}) {
        presses = 0;
        ember::test::Finger one = finger(1);
        ember::test::Finger two = finger(2);
        one.down(kCentre);
        two.down(second);
        two.up(second + Vec2(0, -100));
        EXPECT_TRUE(menu->startLocation.fuzzyEquals(kCentre, 0.01f));
        one.up(kCentre);
        EXPECT_EQ(presses, 1) << "the first finger lifted where it went down presses";
    }
}

TEST_F(ScrollMenuTest, ATouchBesideEveryButtonIsNotClaimed)
{
    ember::MenuItem* item = button();
    ScrollMenu* menu = shownMenu(item);

    ember::test::Finger f = finger();
    f.down(kCentre + Vec2(120, 0));
    EXPECT_EQ(menu->getState(), ember::Menu::State::WAITING);
    f.move(kCentre);
    EXPECT_FALSE(item->isSelected()) << "a touch the menu did not claim never reaches it";
    f.up(kCentre);
    EXPECT_EQ(presses, 0);

    EXPECT_EQ(ScrollMenu::create(nullptr)->getChildrenCount(), 0u) << "an absent first item gives an empty menu";
}

} // namespace
