// Units placed on the formation board by scripted touches through the
// view, on a fixed frame step: picked from the roster and placed, replacing
// an occupant, moved, swapped, dragged off; the drag threshold, the
// ignored touches and the tutorial's placing step.
#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "game/ui/FormationTutorial.h"

namespace {

using formationtest::FormationTest;
using ember::Vec2;

// Where the finger lifts so that the held unit (drawn 10 left of and 10
// above it) drops on the tile.
Vec2 dropOn(int column, int row)
{
    return FormationTest::tilePoint(column, row) + Vec2(10, -10);
}

class FormationDragTest : public FormationTest
{
protected:
    void SetUp() override
    {
        FormationTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be asked for
        // here before the screen is opened.
        if (IsSkipped()) return;
        screen = openFormation();
        ASSERT_NE(screen, nullptr);
        set = screen->unitSet;
        roster = set->unitListLayer;
    }

    // Puffs of smoke are known only by their z order among the screen's direct children. Other
    // nodes may share it, so compare a count from before with one from after.
    int childrenAt(int zOrder) const
    {
        int count = 0;
        for (const ember::Node* child : screen->getChildren()) count += child->getLocalZOrder() == zOrder ? 1 : 0;
        return count;
    }

    // Borrowed from the running scene, which owns them. A test that opens the screen again has to
    // fetch them anew.
    FormationScene* screen = nullptr;
    UnitSet* set = nullptr;
    UnitListLayer* roster = nullptr;
};

TEST_F(FormationDragTest, PickPlaceSwapAndDragOff)
{
    // Pick the sorcerer from the roster and place it on tile (2, 0).
    drag({rosterPoint(2), {640, 300}, dropOn(2, 0)});
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}, {8, 10003, 2, 0}}));
    // The soldier takes 2, the scout 3 and the sorcerer 4, so the board goes from 5 to 9. The
    // later sums in this test rest on these costs, since each stage starts from the board the last
    // one left.
    EXPECT_EQ(set->usedCapacity, 9);
    EXPECT_TRUE(roster->findUnit(10003)->joined);
    EXPECT_EQ(set->heldUnit, nullptr);
    EXPECT_FALSE(roster->locked);
    Unit* placed = set->findPlacedUnit(10003);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getPosition(), tilePoint(2, 0));
    // Units lower on the screen are drawn in front: one at y 200 gets 800, one at y 300 gets 700.
    EXPECT_EQ(placed->getLocalZOrder(), static_cast<int>(1000 - tilePoint(2, 0).y));
    EXPECT_EQ(placed->sprite->getOpacity(), 255);
    EXPECT_EQ(placed->selectShadow->getOpacity(), 200);
    EXPECT_EQ(placed->getReferenceCount(), 2u); // the board and its list
    EXPECT_EQ(set->selectCursor->getPosition(), tilePoint(2, 0) + Vec2(0, 100));
    // The status panel shows the roster's own unit, not the copy on the board; both carry the id
    // 10003.
    EXPECT_EQ(screen->unitStatus->shownUnit, roster->findUnit(10003));
    EXPECT_EQ(screen->unitStatus->rosterIndex, 2);
    EXPECT_EQ(game()->partySelection, 2);

    // Swap: the soldier onto the scout, who jumps to the soldier's tile.
    drag({tilePoint(0, 0), {640, 120}, dropOn(1, 1)});
    // A swap trades the tiles but keeps the list's order, so the soldier's entry still comes
    // first.
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 1, 1}, {3, 10002, 0, 0}, {8, 10003, 2, 0}}));
    EXPECT_EQ(set->findPlacedUnit(10001)->getPosition(), tilePoint(1, 1));
    // The dropped unit stands on its tile at once, while the one it pushed out needs these frames
    // for its jump.
    frames(15);
    Unit* scout = set->findPlacedUnit(10002);
    EXPECT_EQ(scout->getPosition(), tilePoint(0, 0));
    // The shadow has a position of its own, so it has to make the jump along with the unit.
    EXPECT_EQ(scout->selectShadow->getPosition(), tilePoint(0, 0));
    EXPECT_EQ(scout->getLocalZOrder(), static_cast<int>(1000 - tilePoint(0, 0).y));
    EXPECT_EQ(set->usedCapacity, 9);

    // Move: the sorcerer to the empty tile (2, 3).
    drag({tilePoint(2, 0), {700, 200}, dropOn(2, 3)});
    EXPECT_EQ(board(set).back(), (FormationEntry{8, 10003, 2, 3}));
    EXPECT_EQ(set->usedCapacity, 9);

    // Off the board: the scout leaves the formation with a puff of smoke.
    const int smokeBefore = childrenAt(static_cast<int>(1030 - 220));
    // The finger lifts at y 210 and the held unit is drawn 10 higher, at 220; the smoke's z order
    // is therefore 1030 - 220 = 810.
    drag({tilePoint(0, 0), {400, 260}, {310, 210}});
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 1, 1}, {8, 10003, 2, 3}}));
    // 9 less the scout's 3.
    EXPECT_EQ(set->usedCapacity, 6);
    EXPECT_FALSE(roster->findUnit(10002)->joined);
    EXPECT_EQ(childrenAt(static_cast<int>(1030 - 220)), smokeBefore + 1);
    frames(60);
    EXPECT_EQ(childrenAt(static_cast<int>(1030 - 220)), smokeBefore);

    // Confirming writes the board as it stands.
    screen->onConfirm(screen->confirmButton);
    EXPECT_EQ(user->formations[0], (std::vector<FormationEntry>{{1, 10001, 1, 1}, {8, 10003, 2, 3}}));
}

TEST_F(FormationDragTest, ARosterUnitDroppedOnAnOccupiedTileReplacesTheOccupant)
{
    // A unit from the roster has no tile to trade, so the occupant leaves instead of swapping. The
    // newcomer joins the end of the list, and as another soldier it costs the same: 5 - 2 + 2 = 5.
    drag({rosterPoint(3), {600, 300}, dropOn(0, 0)});
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{3, 10002, 1, 1}, {1, 10004, 0, 0}}));
    EXPECT_FALSE(roster->findUnit(10001)->joined);
    EXPECT_TRUE(roster->findUnit(10004)->joined);
    EXPECT_EQ(set->usedCapacity, 5);
}

TEST_F(FormationDragTest, ATapHandsOverAnInvisibleCopyThatALiftOffTheBoardDiscards)
{
    finger().down(rosterPoint(3));
    frames(1);
    Unit* held = set->heldUnit;
    ASSERT_NE(held, nullptr);
    // What the finger holds is a second object with the same id; the roster keeps its own.
    EXPECT_NE(held, roster->findUnit(10004));
    EXPECT_EQ(held->unitId, 10004);
    EXPECT_EQ(held->sprite->getOpacity(), 0);
    // Compared with a tolerance, because the touch passes through the view's scale and back.
    EXPECT_LT(held->getPosition().distance(rosterPoint(3) + Vec2(-10, 10)), 0.01f);
    EXPECT_TRUE(roster->locked);
    // Worked out while the copy is still held: the lift discards it, and the pointer must not be
    // used after that.
    const int smokeZ = static_cast<int>(1030 - held->getPositionY());
    finger().up(rosterPoint(3));
    frames(1);
    EXPECT_EQ(set->heldUnit, nullptr);
    EXPECT_EQ(set->placedUnits.size(), 2u);
    EXPECT_FALSE(roster->findUnit(10004)->joined);
    // The copy was never visible, so it leaves without the smoke that a unit dragged off the board
    // makes.
    EXPECT_EQ(childrenAt(smokeZ), 0);
    EXPECT_FALSE(roster->locked);
}

TEST_F(FormationDragTest, ARosterUnitOnTheBoardIsMarkedNotPicked)
{
    services.calls.clear();
    finger().down(rosterPoint(1));
    frames(1);
    EXPECT_EQ(set->heldUnit, nullptr);
    EXPECT_EQ(set->selectCursor->getPosition(), tilePoint(1, 1) + Vec2(0, 100));
    EXPECT_EQ(set->selectedUnit, roster->findUnit(10002));
    // Only this sound is counted, so other calls made by the same touch do not matter.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_select.wav"), 1);
    finger().up(rosterPoint(1));
    frames(1);
    EXPECT_EQ(board(set), (std::vector<FormationEntry>{{1, 10001, 0, 0}, {3, 10002, 1, 1}}));
    EXPECT_FALSE(roster->locked);
}

TEST_F(FormationDragTest, AMoveCountsOnceTheSumOfItsTravelReachesTwo)
{
    const Vec2 start(1000, 444);
    finger().down(start);
    frames(1);
    // Five right and five down cancel out.
    finger().move(start + Vec2(5, -5));
    EXPECT_FALSE(screen->touchMoved);
    // Offsets are from the start of the touch, and the signed sum across and up is what counts: 1
    // + 0 = 1, still under two.
    finger().move(start + Vec2(1, 0));
    EXPECT_FALSE(screen->touchMoved);
    // 7 - 5 = 2 reaches the limit, although this last step added only 1.
    finger().move(start + Vec2(7, -5));
    EXPECT_TRUE(screen->touchMoved);
    // Once set it stays for the touch.
    finger().move(start);
    EXPECT_TRUE(screen->touchMoved);
    finger().up(start);
    finger().down(start);
    // A new touch starts with the mark cleared.
    EXPECT_FALSE(screen->touchMoved);
    finger().up(start);
}

TEST_F(FormationDragTest, TwoFingersAreIgnored)
{
    const float scale = view->getScaleX();
    intptr_t ids[] = {1, 2};
    const Vec2 a = rosterPoint(2);
    const Vec2 b(1000, 300);
    // The view takes window pixels counted from the top, so a point is flipped within the 640
    // design height and then scaled: y 300 becomes 340 * scale.
    float xs[] = {a.x * scale, b.x * scale};
    float ys[] = {(640 - a.y) * scale, (640 - b.y) * scale};
    // Both fingers go down in one call, so the screen gets them together and not as one touch
    // followed by another.
    view->handleTouchesBegin(2, ids, xs, ys);
    frames(1);
    EXPECT_EQ(set->heldUnit, nullptr);
    EXPECT_FALSE(roster->locked);
    // The selection is still the roster's first unit, so the touch on the third did not even mark
    // it.
    EXPECT_EQ(set->selectedUnit, roster->units.at(0));
    view->handleTouchesEnd(2, ids, xs, ys);
}

// The overlay's calls, recorded.
class RecordingTutorial : public ember::Layer, public FormationTutorial
{
public:
    // The result is autoreleased: the caller does not own it, and it lives on by being added to
    // the scene.
    static RecordingTutorial* create()
    {
        auto* made = new RecordingTutorial();
        made->init();
        made->autorelease();
        return made;
    }
    ember::Node* node() override { return this; }
    bool touchDialog() override
    {
        calls.push_back("tap");
        return true;
    }
    void showStep4() override { calls.push_back("step 4"); }
    void detailOK() override { calls.push_back("detail"); }
    void showStep13() override { calls.push_back("step 13"); }
    void showStep16() override { calls.push_back("step 16"); }
    void finishTutorial() override { calls.push_back("finish"); }
    // Kept out of the list of calls, so the counts and the first entry checked below are not
    // disturbed; a later drag overwrites the earlier one.
    void showPlacing(const std::string& unit, const std::string& tile) override { placing = unit + " > " + tile; }

    std::vector<std::string> calls;
    // The last drag the screen asked to show.
    std::string placing;
};

TEST_F(FormationDragTest, PlacingEightPointsOfUnitsEndsTheTutorialsPlacingStep)
{
    RecordingTutorial* tutorial = nullptr;
    setFormationTutorialFactory([&tutorial] { return tutorial = RecordingTutorial::create(); });
    user->tutorialProgress = 2;
    screen = openFormation();
    // Cleared as soon as the screen is built, because the factory holds a reference to a local of
    // this test.
    setFormationTutorialFactory({});
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(screen->tutorialLayer, tutorial);
    EXPECT_EQ(tutorial->getParent(), screen);
    EXPECT_EQ(tutorial->getLocalZOrder(), 1000);
    // The set-up's board belongs to the earlier screen, so it is fetched again; the fixture's
    // roster pointer is not and must stay unused here.
    set = screen->unitSet;

    // The overlay is made only when the screen opens, and opening at 4 makes none, so the screen
    // opens at 2 and progress is moved on afterwards.
    user->tutorialProgress = 4;
    frames(2);
    // Frames alone do not end the step: the board still holds 5 of the 8 points.
    EXPECT_EQ(user->tutorialProgress, 4);
    // Taps reach the overlay while the tutorial runs; the board takes them
    // too. 5 + 4 reaches 8.
    drag({rosterPoint(2), {640, 300}, dropOn(2, 0)});
    EXPECT_EQ(set->usedCapacity, 9);
    EXPECT_EQ(user->tutorialProgress, 5);
    // The total goes from 5 to 9 without ever being 8, so the step ends on reaching or passing it,
    // and just once although the total stays above.
    EXPECT_EQ(std::count(tutorial->calls.begin(), tutorial->calls.end(), "step 4"), 1);
    EXPECT_EQ(tutorial->calls.front(), "tap");
    // Confirming waits for the end of the tutorial.
    services.calls.clear();
    screen->onConfirm(screen->confirmButton);
    frames(30);
    // After 30 frames the same screen is still running and nothing was recorded, so the press was
    // dropped without a sound.
    EXPECT_EQ(runningFormation(), screen);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(FormationDragTest, NoOverlayAtAnyOtherProgress)
{
    int made = 0;
    setFormationTutorialFactory([&made] {
        ++made;
        return RecordingTutorial::create();
    });
    for (std::int32_t progress : {0, 1, 3, 4, 26}) {
        user->tutorialProgress = progress;
        FormationScene* opened = openFormation();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->tutorialLayer, nullptr) << progress;
    }
    // The factory refers to the local count, so it has to go before the test returns.
    setFormationTutorialFactory({});
    EXPECT_EQ(made, 0);
}

} // namespace
