// Reordering the macro slots by dragging a bar: by its handle at once, or
// from its labels and buttons past the press's slop; finger scripts on a
// fixed step that end at chosen heights, and the unit's five pairs in the
// order the bars end in.
#include <gtest/gtest.h>

#include <algorithm>

#include "MacroTestSupport.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/ItemListLayer.h"
#include "game/ui/ScrollMenu.h"

namespace {

using formationtest::kHeight;
using formationtest::kWidth;
using macrotest::MacroTest;
using ember::Vec2;

constexpr float kBarX = kWidth / 2 - 144;
constexpr float kBarTop = kHeight / 2 + 162;
constexpr float kStep = 10;

class MacroBarDragTest : public MacroTest
{
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        if (IsSkipped()) return;
        // The halves as large as they are drawn, so that a tap finds them.
        addFrame("btn_macroSlot_n.png", 146, 56);
        addFrame("btn_macroSlot_s.png", 146, 56);
        user->roster[0].conditions = {1101, 1102, 1103, 1104, 1105};
        user->roster[0].actions = {2001, 2002, 2003, 2004, 0};
        openPage();
        if (HasFatalFailure()) return;
        original = slots(unit);
    }

    // Bar place i's bottom left corner, and points on it: its handle and
    // the middle of its condition half.
    static Vec2 barCorner(int place) { return Vec2(kBarX - macrotest::kBarWidth, kBarTop - 82 * place); }
    static Vec2 grip(int place) { return barCorner(place) + kBarGripCentre; }
    static Vec2 condition(int place) { return barCorner(place) + kBarConditionCentre; }

    // Down on the handle of place `from`, up or down in steps of 10 points
    // a frame, lifted where the bar's bottom is at height y.
    void dragBar(int from, float y)
    {
        const Vec2 start = grip(from);
        const float liftY = y + kBarGripCentre.y;
        std::vector<Vec2> path = {start};
        Vec2 at = start;
        while (std::abs(at.y - liftY) > kStep) {
            at.y += at.y < liftY ? kStep : -kStep;
            path.push_back(at);
        }
        path.push_back(Vec2(at.x, liftY));
        drag(path);
    }

    // The pairs of the unit's original slots in this order.
    std::vector<MacroPair> inOrder(const std::vector<int>& order) const
    {
        std::vector<MacroPair> pairs;
        for (int slot : order) pairs.push_back(original[slot]);
        return pairs;
    }

    void restoreSlots()
    {
        for (int i = 0; i < kMacroSlotCount; ++i) {
            unit->macroConditions[i] = original[i].first;
            unit->macroActions[i] = original[i].second;
        }
        page->refreshMacroBars(unit);
    }

    std::vector<MacroPair> original;
};

TEST_F(MacroBarDragTest, ADropTakesTheSlotNearestWhereTheBarShows)
{
    struct Case
    {
        const char* what;
        int from;
        float y;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"first one slot down", 0, kBarTop - 82, {1, 0, 2, 3, 4}},
        {"last one slot up", 4, kBarTop - 82 * 3, {0, 1, 2, 4, 3}},
        {"first nearer the third than the fourth", 0, kBarTop - 82 * 2 - 30, {1, 2, 0, 3, 4}},
        {"last past the top", 4, kBarTop + 60, {4, 0, 1, 2, 3}},
        {"second below every other", 1, 20, {0, 2, 3, 4, 1}},
        {"third a little off its place", 2, kBarTop - 82 * 2 + 30, {0, 1, 2, 3, 4}},
        {"fourth just short of half a slot down", 3, kBarTop - 82 * 3 - 40, {0, 1, 2, 3, 4}},
        {"fourth just past half a slot down", 3, kBarTop - 82 * 3 - 42, {0, 1, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        restoreSlots();
        services.calls.clear();
        dragBar(c.from, c.y);
        frames(5);
        EXPECT_EQ(slots(unit), inOrder(c.order))
            << c.what;
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_click1.wav"), 1) << c.what;
        EXPECT_EQ(page->mode, kDetailIdle) << c.what;
        EXPECT_EQ(page->draggedBar, nullptr) << c.what;
        // The bars stand in their places in their new order, showing the
        // unit's slots, and their names follow their places.
        for (int i = 0; i < kMacroSlotCount; ++i) {
            ember::Sprite* bar = page->macroBars.at(i);
            const std::string name = "macro.slot." + std::to_string(i + 1);
            EXPECT_EQ(bar->getPosition(), Vec2(kBarX, kBarTop - 82 * i)) << c.what << " " << i;
            EXPECT_EQ(bar->getTag(), i);
            EXPECT_EQ(bar->getName(), name);
            EXPECT_EQ(bar->getLocalZOrder(), 21);
            EXPECT_EQ(page->slotNumbers.at(i)->getOpacity(), 255);
            EXPECT_EQ(UnitDetail::codeOf(button(name + ".condition")), unit->macroConditions[i]) << c.what;
            EXPECT_EQ(named(name + ".grip")->getParent(), bar);
        }
    }
}

TEST_F(MacroBarDragTest, TheHeldBarStaysUnderTheFingerWhereItWasTaken)
{
    ember::test::Finger one = finger();
    const Vec2 taken = grip(4) + Vec2(3, -5);
    one.down(taken);
    frames(1);
    EXPECT_EQ(page->mode, kDetailBarDrag);
    EXPECT_EQ(page->draggedBar, page->macroBars.at(4));
    EXPECT_EQ(page->draggedBar->getLocalZOrder(), 100);
    const Vec2 offset = page->draggedBar->getPosition() - taken;
    for (const Vec2& at : {Vec2(taken.x, 300), Vec2(taken.x + 40, 420)}) {
        one.move(at);
        frames(2);
        // The finger holds the bar where it held it (the view's pixels round
        // the point a little).
        EXPECT_LT(page->draggedBar->getPosition().distance(at + offset), 0.6f);
    }
    EXPECT_EQ(page->slotNumbers.at(0)->getOpacity(), 0);
    one.up(Vec2(taken.x + 40, 420));
    frames(5);
    // Lifted with its bottom at 420 - 5 - 47: nearest the second place.
    EXPECT_EQ(slots(unit), inOrder({0, 4, 1, 2, 3}));

    // A touch beside the bars drags nothing and changes nothing.
    drag({Vec2(kBarX + 200, kBarTop), Vec2(kBarX + 200, 100)});
    EXPECT_EQ(slots(unit), inOrder({0, 4, 1, 2, 3}));
}

TEST_F(MacroBarDragTest, ADragFromABarsLabelMovesItPastTheSlopAndPressesNothing)
{
    // Down on the label of the second bar's condition, then down one slot.
    const Vec2 start = condition(1);
    ember::test::Finger one = finger();
    one.down(start);
    frames(1);
    one.move(start + Vec2(0, -kScrollMenuSlop + 2));
    frames(1);
    EXPECT_EQ(page->mode, kDetailIdle) << "within the slop it is still a press";
    EXPECT_EQ(page->draggedBar, nullptr);
    std::vector<Vec2> path;
    for (float dy = -20; dy >= -82; dy -= kStep) path.push_back(start + Vec2(0, dy));
    path.push_back(start + Vec2(0, -82));
    for (const Vec2& at : path) {
        one.move(at);
        frames(1);
    }
    EXPECT_EQ(page->mode, kDetailBarDrag);
    EXPECT_EQ(page->draggedBar, page->macroBars.at(1));
    // Taken where the finger went down: the bar went with it all the way.
    EXPECT_LT(std::abs(page->draggedBar->getPositionY() - (kBarTop - 82 * 2)), 0.6f);
    one.up(start + Vec2(0, -82));
    frames(5);
    EXPECT_EQ(slots(unit), inOrder({0, 2, 1, 3, 4}));
    EXPECT_EQ(page->macroPicker, nullptr) << "the drag pressed no button";
    EXPECT_EQ(page->mode, kDetailIdle);
}

TEST_F(MacroBarDragTest, ATapOnAHalfStillOpensThePicker)
{
    // Moved a little, within the slop: still a press of the button.
    drag({condition(2), condition(2) + Vec2(4, -6)});
    frames(1);
    ASSERT_NE(page->macroPicker, nullptr);
    EXPECT_EQ(page->macroPicker->pickMode, kPickCondition);
    EXPECT_EQ(page->editingSlot, 2);
    EXPECT_EQ(slots(unit), original);
}

TEST_F(MacroBarDragTest, TheInventoryHoldsStillWhileABarIsDragged)
{
    ItemListLayer* grid = page->itemListLayer;
    ASSERT_NE(grid, nullptr);
    ember::test::Finger one = dragWithoutLifting({grip(0), grip(0) + Vec2(0, -30)});
    EXPECT_EQ(page->mode, kDetailBarDrag);
    EXPECT_TRUE(grid->locked);
    const float y = grid->getPositionY();
    EXPECT_FALSE(grid->touchMoved(Vec2(0, 40)));
    EXPECT_EQ(grid->getPositionY(), y);
    one.up(grip(0) + Vec2(0, -30));
    frames(1);
    EXPECT_FALSE(grid->locked);
}

TEST_F(MacroBarDragTest, OpenPagesHoldTheBars)
{
    const std::vector<std::int32_t> heldModes = {kDetailMacroPicker, kDetailSkillList, kDetailFolders,
                                                 kDetailItemDrag};
    for (std::int32_t mode : heldModes) {
        page->mode = mode;
        dragBar(0, 20);
        EXPECT_EQ(slots(unit), original) << mode;
        // The lift ends an item drag (the status panel's), not the pages.
        EXPECT_EQ(page->mode, mode == kDetailItemDrag ? kDetailIdle : mode);
    }
    // Over the class change page a drag reorders and the page stays open.
    page->mode = kDetailClassChange;
    dragBar(0, 20);
    EXPECT_EQ(slots(unit), inOrder({1, 2, 3, 4, 0}));
    EXPECT_EQ(page->mode, kDetailClassChange);
}

} // namespace
