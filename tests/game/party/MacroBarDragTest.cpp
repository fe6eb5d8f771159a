// Reordering the macro slots by dragging a bar: taken at once by a touch on
// the bar or up to 40 points left of it (its halves' buttons keep theirs),
// its corner under the finger, and at the drop the bars in the order of
// their heights; finger scripts on a fixed step that end at chosen heights,
// and the unit's five pairs in the order the bars end in.
#include <gtest/gtest.h>

#include <algorithm>

#include "MacroTestSupport.h"
#include "game/party/BattleMacroLayer.h"
#include "game/party/ItemListLayer.h"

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
        addFrame("btn_macro_n.png", 162, 56);
        addFrame("btn_macro_s.png", 162, 56);
        user->roster[0].conditions = {1101, 1102, 1103, 1104, 1105};
        user->roster[0].actions = {2001, 2002, 2003, 2004, 0};
        openPage();
        if (HasFatalFailure()) return;
        original = slots(unit);
    }

    // Bar place i's bottom left corner, and points that take it: left of
    // the bar within its reach, and on its plate under its halves.
    static Vec2 barCorner(int place) { return Vec2(kBarX - macrotest::kBarWidth, kBarTop - 82 * place); }
    static Vec2 leftOf(int place) { return barCorner(place) + Vec2(-20, 40); }
    static Vec2 underHalves(int place) { return barCorner(place) + Vec2(200, 8); }
    static Vec2 condition(int place) { return barCorner(place) + kBarConditionCentre; }

    // Down left of place `from`, up or down in steps of 10 points a frame,
    // lifted at height y.
    void dragBar(int from, float y)
    {
        const Vec2 start = leftOf(from);
        std::vector<Vec2> path = {start};
        Vec2 at = start;
        while (std::abs(at.y - y) > kStep) {
            at.y += at.y < y ? kStep : -kStep;
            path.push_back(at);
        }
        path.push_back(Vec2(at.x, y));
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

TEST_F(MacroBarDragTest, TheBarsHalvesStandOnItInOneMenu)
{
    for (int i = 0; i < kMacroSlotCount; ++i) {
        const std::string name = "macro.slot." + std::to_string(i + 1);
        ember::MenuItem* condition = button(name + ".condition");
        ember::MenuItem* action = button(name + ".action");
        ASSERT_NE(condition, nullptr) << i;
        ASSERT_NE(action, nullptr) << i;
        EXPECT_EQ(condition->getPosition(), Vec2(83, 47));
        EXPECT_EQ(action->getPosition(), Vec2(247, 47));
        EXPECT_EQ(condition->getTag(), kConditionButtonTag);
        EXPECT_EQ(action->getTag(), kActionButtonTag);
        ember::Node* menu = condition->getParent();
        EXPECT_EQ(action->getParent(), menu);
        EXPECT_EQ(typeid(*menu), typeid(ember::Menu)) << "a plain menu: a press is a press at once";
        EXPECT_EQ(menu->getTag(), kBarMenuTag);
        EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
        EXPECT_EQ(menu->getLocalZOrder(), 3);
        EXPECT_EQ(menu->getParent(), page->macroBars.at(i));
        // Two pictures and a label and its plate per half: no handle.
        EXPECT_EQ(page->macroBars.at(i)->getChildrenCount(), 5u) << i;
    }
}

TEST_F(MacroBarDragTest, TheDropOrdersTheBarsByTheirHeights)
{
    struct Case
    {
        const char* what;
        int from;
        float y;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"first just above the second", 0, kBarTop - 82 + 2, {0, 1, 2, 3, 4}},
        {"first just below the second", 0, kBarTop - 82 - 2, {1, 0, 2, 3, 4}},
        {"first just above the third, nearer it than the second", 0, kBarTop - 82 * 2 + 10, {1, 0, 2, 3, 4}},
        {"last just below the fourth's place, nearer it than the fifth", 4, kBarTop - 82 * 3 - 10, {0, 1, 2, 3, 4}},
        {"last just above the fourth", 4, kBarTop - 82 * 3 + 2, {0, 1, 2, 4, 3}},
        {"last past the top", 4, kBarTop + 60, {4, 0, 1, 2, 3}},
        {"second below every other", 1, 20, {0, 2, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        restoreSlots();
        services.calls.clear();
        dragBar(c.from, c.y);
        frames(5);
        EXPECT_EQ(slots(unit), inOrder(c.order)) << c.what;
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
        }
    }
}

TEST_F(MacroBarDragTest, TakenAtOnceWithinItsReachItsCornerFollowsTheFinger)
{
    struct Case
    {
        const char* what;
        Vec2 down;
        bool taken;
    };
    const Case cases[] = {
        {"38 left of the bar", barCorner(3) + Vec2(-38, 40), true},
        {"42 left of the bar", barCorner(3) + Vec2(-42, 40), false},
        {"on its plate under its halves", underHalves(3), true},
        {"just above the first bar", Vec2(kBarX - 100, kBarTop + macrotest::kBarHeight + 6), false},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        ember::test::Finger one = finger();
        one.down(c.down);
        frames(1);
        EXPECT_EQ(page->mode, c.taken ? kDetailBarDrag : kDetailIdle) << c.what;
        EXPECT_EQ(page->draggedBar, c.taken ? page->macroBars.at(3) : nullptr) << c.what;
        if (c.taken) {
            EXPECT_EQ(page->draggedBar->getLocalZOrder(), 100);
            frames(5);
            EXPECT_EQ(page->slotNumbers.at(0)->getOpacity(), 0);
            for (const Vec2& at : {Vec2(c.down.x, 300), Vec2(c.down.x + 40, 420)}) {
                one.move(at);
                frames(1);
                // The bar's corner (its anchor) under the finger (the view's
                // pixels round the point a little).
                EXPECT_LT(page->draggedBar->getPosition().distance(at), 0.6f) << c.what;
            }
        }
        // Back where it was taken: the order stays, and the drop still
        // plays its click and writes the five pairs again.
        one.move(c.down);
        frames(1);
        one.up(c.down);
        frames(5);
        EXPECT_EQ(slots(unit), original) << c.what;
        EXPECT_EQ(page->mode, kDetailIdle) << c.what;
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_click1.wav"),
                  c.taken ? 1 : 0)
            << c.what;
    }
}

TEST_F(MacroBarDragTest, ATapOnAHalfOpensThePickerAndTakesNoBar)
{
    ember::test::Finger one = finger();
    one.down(condition(2));
    frames(1);
    EXPECT_EQ(page->draggedBar, nullptr) << "the half's menu has the touch";
    EXPECT_EQ(page->mode, kDetailIdle);
    one.up(condition(2) + Vec2(4, -6));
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
    ember::test::Finger one = dragWithoutLifting({leftOf(0), leftOf(0) + Vec2(0, -30)});
    EXPECT_EQ(page->mode, kDetailBarDrag);
    EXPECT_TRUE(grid->locked);
    const float y = grid->getPositionY();
    EXPECT_FALSE(grid->touchMoved(Vec2(0, 40)));
    EXPECT_EQ(grid->getPositionY(), y);
    one.up(leftOf(0) + Vec2(0, -30));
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
    // Over the class change page a drag reorders, and the drop goes back to
    // the page, which stays open.
    page->mode = kDetailClassChange;
    dragBar(0, 20);
    EXPECT_EQ(slots(unit), inOrder({1, 2, 3, 4, 0}));
    EXPECT_EQ(page->mode, kDetailClassChange);
}

} // namespace
