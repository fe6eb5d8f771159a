// Menus driven by synthetic touches through the GL view: one tracked touch,
// selection following the finger, activation on lift, and the cases where a
// touch must not be claimed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace ember {
namespace {

// A 20 x 20 image; any node serves as an item's image.
Node* image()
{
    Node* node = Node::create();
    node->setContentSize(Size(20.0f, 20.0f));
    return node;
}

// Items A and B side by side; the log records activations by name.
class MenuTest : public test::TouchSceneTest
{
protected:
    void SetUp() override
    {
        TouchSceneTest::SetUp();
        // Without a scene there is nothing to attach the menu to, so the members stay null.
        if (!scene) return;
        // Each item is 20 x 20 around its position: A covers x 10 to 30 and B x 34 to 54, both y
        // 10 to 30, with a gap of 4 between them.
        a = item("A", Vec2(20.0f, 20.0f));
        b = item("B", Vec2(44.0f, 20.0f));
        menu = Menu::create(a, b, nullptr);
        ASSERT_NE(menu, nullptr);
        // A new menu has its origin at the window's centre. Moving it to zero makes item positions
        // equal to touch positions, which the touch points below rely on.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
        // A frame empties the autorelease pool: the scene holds the menu alone.
        director->mainLoop();
    }

    MenuItemSprite* item(const std::string& name, const Vec2& at)
    {
        // Two image calls, because the same node cannot serve as both normal and selected image.
        // The name is captured by value since the callback outlives the parameter.
        MenuItemSprite* made =
            MenuItemSprite::createWithCallback(image(), image(), [this, name](Ref*) { activated += name; });
        made->setName(name);
        made->setPosition(at);
        return made;
    }

    std::string selectedNames() const
    {
        std::string names;
        // Reads both items, so call this only while they are alive. The order is fixed, and two
        // items selected at once would show as "AB".
        for (const MenuItem* i : {static_cast<MenuItem*>(a), static_cast<MenuItem*>(b)})
            if (i->isSelected()) names += i->getName();
        return names;
    }

public:
    // Public because the case tables reach these members through a MenuTest reference, which
    // protected access from a derived test class does not allow. The pointers own nothing: the
    // scene holds the menu and the menu its items, so dropping the menu leaves them dangling.
    Menu* menu = nullptr;
    MenuItemSprite* a = nullptr;
    MenuItemSprite* b = nullptr;
    // Grows over a whole test unless cleared, so a later expectation of "A" can also mean that
    // nothing was added since.
    std::string activated;
};

// The last point shares A's x but lies at y 50, 20 above A's top edge, so it is over neither item.
const Vec2 kOnA(20.0f, 20.0f), kOnB(44.0f, 20.0f), kOff(20.0f, 50.0f);

struct Path
{
    const char* name;
    std::vector<Vec2> moves;  // after going down on the first point
    bool cancel;              // the touch is cancelled instead of lifted
    const char* selectedWhileDown;
    const char* activated;
};

TEST_F(MenuTest, TheItemUnderTheLiftedFingerIsActivated)
{
    // The last row goes down beside the items. The menu does not claim that touch, so sliding onto
    // A afterwards selects and activates nothing.
    const Path paths[] = {
        {"tap on A", {kOnA}, false, "A", "A"},
        {"A then slide to B", {kOnA, kOnB}, false, "B", "B"},
        {"A, off every item", {kOnA, kOff}, false, "", ""},
        {"A, off and back", {kOnA, kOff, kOnA}, false, "A", "A"},
        {"cancelled on A", {kOnA}, true, "A", ""},
        {"down on no item", {kOff, kOnA}, false, "", ""},
    };
    for (const Path& path : paths) {
        activated.clear();
        test::Finger f = finger();
        f.down(path.moves.front());
        // Starts at 1, since the first point was used for going down.
        for (size_t i = 1; i < path.moves.size(); ++i) f.move(path.moves[i]);
        // Checked before the finger lifts, because lifting or cancelling clears the selection.
        EXPECT_EQ(selectedNames(), path.selectedWhileDown) << path.name;
        if (path.cancel) f.cancel(path.moves.back());
        else f.up(path.moves.back());
        EXPECT_EQ(activated, path.activated) << path.name;
        EXPECT_EQ(selectedNames(), "") << path.name << ": nothing stays selected";
        // A menu left tracking would refuse the next row's finger.
        EXPECT_EQ(menu->getState(), Menu::State::WAITING) << path.name;
    }
}

TEST_F(MenuTest, UntouchableItemsMenusAndAncestorsClaimNothing)
{
    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas capture nothing and get the fixture as their
        // argument.
        void (*apply)(MenuTest&);
        void (*undo)(MenuTest&);
    };
    const Case cases[] = {
        {"disabled item", [](MenuTest& t) { t.a->setEnabled(false); }, [](MenuTest& t) { t.a->setEnabled(true); }},
        {"hidden item", [](MenuTest& t) { t.a->setVisible(false); }, [](MenuTest& t) { t.a->setVisible(true); }},
        {"disabled menu", [](MenuTest& t) { t.menu->setEnabled(false); },
         [](MenuTest& t) { t.menu->setEnabled(true); }},
        {"hidden menu", [](MenuTest& t) { t.menu->setVisible(false); },
         [](MenuTest& t) { t.menu->setVisible(true); }},
    };
    // Below the menu: whatever the menu leaves reaches it.
    int reachedBelow = 0;
    auto* below = EventListenerTouchAllAtOnce::create();
    below->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++reachedBelow; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);

    for (const Case& c : cases) {
        c.apply(*this);
        reachedBelow = 0;
        finger().tap(kOnA);
        // The log is not cleared between rows: it has to stay empty through the whole table.
        EXPECT_EQ(activated, "") << c.name;
        EXPECT_EQ(reachedBelow, 1) << c.name << ": not claimed, so not swallowed";
        // Restores the menu, so each row tests a single obstacle.
        c.undo(*this);
    }

    // An invisible ancestor hides a visible menu.
    Node* hiddenParent = Node::create();
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent);
    // The scene holds the last reference, so without this one the menu would be destroyed between
    // leaving the scene and joining its new parent.
    menu->retain();
    menu->removeFromParent();
    hiddenParent->addChild(menu);
    menu->release();
    finger().tap(kOnA);
    EXPECT_EQ(activated, "") << "hidden ancestor";

    // The same tap works once the parent is visible, which shows that its visibility was what
    // blocked the touch and not the move to another parent.
    hiddenParent->setVisible(true);
    finger().tap(kOnA);
    EXPECT_EQ(activated, "A");
}

TEST_F(MenuTest, AnEmptyMenuClaimsNothingAndTheEarlierOfTwoOverlappingItemsWins)
{
    // A null first entry ends the list at once, giving the same empty menu as the call without
    // arguments below.
    Menu* empty = Menu::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    Menu* none = Menu::create();
    ASSERT_NE(none, nullptr);
    scene->addChild(empty);
    scene->addChild(none);
    finger().tap(kOff);
    EXPECT_EQ(empty->getState(), Menu::State::WAITING);

    // B now covers A exactly. B has the higher z-order, yet the touch goes to A: the search
    // follows list order and takes the first hit.
    b->setPosition(kOnA);
    finger().tap(kOnA);
    EXPECT_EQ(activated, "A");
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1) << "items keep their list index as z-order";
}

TEST_F(MenuTest, TheMenuStartsCoveringTheWindowWithItsOriginAtTheCentre)
{
    Menu* fresh = Menu::create();
    const Size win = director->getWinSize();
    // With the anchor ignored, the position places the menu's lower left corner, so half the
    // window size puts the items' origin in the middle of the window.
    EXPECT_TRUE(fresh->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(fresh->getContentSize(), win);
    EXPECT_EQ(fresh->getPosition(), Vec2(win.width / 2.0f, win.height / 2.0f));
    EXPECT_TRUE(fresh->isCascadeOpacityEnabled());
    EXPECT_TRUE(fresh->isCascadeColorEnabled());
    EXPECT_EQ(fresh->getDescription(), "<Menu | Tag = -1>");
}

TEST_F(MenuTest, ASecondFingerIsLeftToOthersWhileOneIsTracked)
{
    std::vector<int> seenBelow;
    auto* below = EventListenerTouchAllAtOnce::create();
    below->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) seenBelow.push_back(t->getID());
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);

    test::Finger first = finger(1), second = finger(2);
    first.down(kOnA);
    second.down(kOnB);
    EXPECT_EQ(selectedNames(), "A");
    // Both fingers went down over an item, but the first was swallowed, so one entry means that
    // just the second came through.
    EXPECT_EQ(seenBelow.size(), 1u) << "the second finger is not claimed";
    // Lifted over B while the menu still tracks the first finger: this must neither activate B nor
    // end the tracking.
    second.up(kOnB);
    first.up(kOnA);
    EXPECT_EQ(activated, "A");
}

TEST_F(MenuTest, AMenuUnderASwallowingPopUpGetsNothing)
{
    Layer* popUp = Layer::create();
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    // Z-order 10 puts the pop-up above the menu, which was added at the default 0, so its listener
    // is asked first and claims the touch.
    scene->addChild(popUp, 10);
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, popUp);

    finger().tap(kOnA);
    EXPECT_EQ(activated, "");
    EXPECT_EQ(selectedNames(), "");

    popUp->removeFromParent();
    finger().tap(kOnA);
    EXPECT_EQ(activated, "A");
}

TEST_F(MenuTest, ACallbackThatRemovesTheMenuCompletesWithoutTouchingItAfterwards)
{
    Menu* only = menu;
    // The callback destroys the menu, so the fixture lets go of its pointer first and the lambda
    // keeps its own copy.
    menu = nullptr;
    a->setCallback([this, only](Ref*) {
        activated += "A";
        only->removeFromParent();  // the scene held the last reference
    });
    finger().tap(kOnA);
    EXPECT_EQ(activated, "A");
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the default camera is left";
}

TEST_F(MenuTest, LeavingTheStageWhileTrackingUnselectsAndTheLateLiftActivatesNothing)
{
    test::Finger f = finger();
    f.down(kOnA);
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    // Keeps the menu and its items alive off the stage, so the checks below can still read them.
    menu->retain();
    menu->removeFromParent();
    // The reset comes with leaving the stage and does not wait for the lift.
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(selectedNames(), "");
    // Back before the finger lifts, and a second finger goes down: the old
    // touch is no longer the menu's, so its lift cannot end the new one.
    scene->addChild(menu);
    menu->release();
    test::Finger second = finger(2);
    second.down(kOnB);
    // The late lift happens over A while the second finger is tracked on B. B must stay selected,
    // so the menu has to tell touches apart and not just check that it is tracking.
    f.up(kOnA);
    EXPECT_EQ(activated, "");
    EXPECT_EQ(selectedNames(), "B");
    second.up(kOnB);
    EXPECT_EQ(activated, "B");
}

TEST_F(MenuTest, DisablingTheMenuMidTouchLetsTheTouchFinishButRemovingTheItemForgetsIt)
{
    test::Finger f = finger();
    f.down(kOnA);
    menu->setEnabled(false);
    // Whether the menu is enabled counts when a finger goes down; a touch already claimed runs to
    // its end.
    f.up(kOnA);
    EXPECT_EQ(activated, "A") << "disabling does not cancel the tracked touch";

    menu->setEnabled(true);
    f.down(kOnB);
    // The menu held the last reference to B, so this destroys it in mid-touch. The menu must drop
    // its selected pointer here, or the lift would reach a dead item.
    menu->removeChild(b);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    f.up(kOnB);
    EXPECT_EQ(activated, "A") << "the removed item is not activated";

    f.down(kOnA);
    // The same rule for the call that removes the children together: A is the selected item when
    // it goes.
    menu->removeAllChildren();
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    f.up(kOnA);
    EXPECT_EQ(activated, "A");
}

// A menu that drops the activation when the finger travelled, as the game's
// scrolling menus do, through the cancel path.
class DragMenu : public Menu
{
public:
    static DragMenu* create(MenuItem* item)
    {
        auto* menu = new DragMenu();
        Vector<MenuItem*> items;
        items.pushBack(item);
        menu->initWithArray(items);
        menu->autorelease();
        return menu;
    }
    bool onTouchBegan(Touch* touch, Event* event) override
    {
        // Stored before the base class decides. If it refuses the touch, the value is overwritten
        // by the next one.
        _start = touch->getLocation();
        return Menu::onTouchBegan(touch, event);
    }
    void onTouchEnded(Touch* touch, Event* event) override
    {
        // The distance between the first and last points, not the length of the path: a finger
        // that wanders off and returns has travelled nothing.
        const Vec2 travel = touch->getLocation() - _start;
        // Either axis is enough, and the limit is exclusive: exactly 15 still activates. Both
        // branches go to the base class, since one of them must run to clear the selection and end
        // the tracking.
        if (std::abs(travel.x) > 15.0f || std::abs(travel.y) > 15.0f) Menu::onTouchCancelled(touch, event);
        else Menu::onTouchEnded(touch, event);
    }

private:
    Vec2 _start;
};

TEST_F(MenuTest, ADerivedMenuReceivesTheTouchesAndCanCancelThroughTheBase)
{
    MenuItemSprite* wide = item("W", Vec2(32.0f, 50.0f));
    // At 60 wide around x 32 the item covers x 2 to 62, so both drags below begin and end on it.
    // That leaves the travel limit as the one thing that can stop the activation.
    wide->getNormalImage()->setContentSize(Size(60.0f, 20.0f));
    wide->setContentSize(Size(60.0f, 20.0f));
    DragMenu* dragging = DragMenu::create(wide);
    dragging->setPosition(Vec2::ZERO);
    scene->addChild(dragging);

    test::Finger f = finger();
    f.down(Vec2(5.0f, 50.0f));
    f.move(Vec2(40.0f, 50.0f));
    f.up(Vec2(40.0f, 50.0f));
    EXPECT_EQ(activated, "") << "moved 35 points";
    EXPECT_FALSE(wide->isSelected());

    // This drag travels 10, within the limit, so the base class activates the item.
    f.down(Vec2(30.0f, 50.0f));
    f.up(Vec2(40.0f, 50.0f));
    EXPECT_EQ(activated, "W");
}

} // namespace
} // namespace ember
