// Reordering the macro slots by dragging a bar by its left end: finger
// scripts on a fixed step that end at chosen heights, and the unit's five
// pairs in the order the bars end in.
#include <gtest/gtest.h>

#include <algorithm>

#include "MacroTestSupport.h"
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
        user->roster[0].conditions = {1101, 1102, 1103, 1104, 1105};
        user->roster[0].actions = {2001, 2002, 2003, 2004, 0};
        openPage();
        if (HasFatalFailure()) return;
        original = slots(unit);
    }

    // The left end of bar place i (its grip, left of the bar itself).
    static Vec2 grip(int place) { return Vec2(kBarX - macrotest::kBarWidth - 20, kBarTop - 82 * place + 41); }

    // Down on the grip of place `from`, up or down in steps of 10 points a
    // frame, lifted at height y.
    void dragBar(int from, float y)
    {
        std::vector<Vec2> path = {grip(from)};
        Vec2 at = path.front();
        while (std::abs(at.y - y) > kStep) {
            at.y += at.y < y ? kStep : -kStep;
            path.push_back(at);
        }
        path.push_back(Vec2(at.x, y));
        drag(path);
    }

    // The pairs of the unit's original slots in this order.
    std::vector<MacroPair> inOrder(std::initializer_list<int> order) const
    {
        std::vector<MacroPair> pairs;
        for (int slot : order) pairs.push_back(original[slot]);
        return pairs;
    }

    std::vector<MacroPair> original;
};

TEST_F(MacroBarDragTest, ADropTakesTheSlotOfItsHeight)
{
    struct Case
    {
        const char* what;
        int from;
        float y;
        std::vector<std::vector<int>> orders;
    };
    const Case cases[] = {
        {"first between the third and fourth", 0, kBarTop - 82 * 2 - 10, {{1, 2, 0, 3, 4}}},
        {"last to the top", 4, kBarTop + 30, {{4, 0, 1, 2, 3}}},
        {"below every other", 1, 20, {{0, 2, 3, 4, 1}}},
        {"dropped where it was", 2, kBarTop - 82 * 2 + 41, {{0, 1, 2, 3, 4}}},
        {"level with another, either first", 3, kBarTop - 82, {{0, 1, 3, 2, 4}, {0, 3, 1, 2, 4}}},
    };
    for (const Case& c : cases) {
        // Every case starts from the unit's original slots.
        for (int i = 0; i < kMacroSlotCount; ++i) {
            unit->macroConditions[i] = original[i].first;
            unit->macroActions[i] = original[i].second;
        }
        page->refreshMacroBars(unit);
        services.calls.clear();
        dragBar(c.from, c.y);
        frames(5);
        bool matched = false;
        for (const std::vector<int>& order : c.orders) {
            std::vector<MacroPair> expected;
            for (int slot : order) expected.push_back(original[slot]);
            matched = matched || slots(unit) == expected;
        }
        EXPECT_TRUE(matched) << c.what;
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_click1.wav"), 1) << c.what;
        EXPECT_EQ(page->mode, kDetailIdle) << c.what;
        EXPECT_EQ(page->draggedBar, nullptr) << c.what;
        // The bars stand in their places in their new order, showing the
        // unit's slots.
        for (int i = 0; i < kMacroSlotCount; ++i) {
            ember::Sprite* bar = page->macroBars.at(i);
            EXPECT_EQ(bar->getPosition(), Vec2(kBarX, kBarTop - 82 * i)) << c.what << " " << i;
            EXPECT_EQ(bar->getTag(), i);
            EXPECT_EQ(bar->getLocalZOrder(), 21);
            EXPECT_EQ(page->slotNumbers.at(i)->getOpacity(), 255);
            const ember::Node* menu = bar->getChildByTag(kBarMenuTag);
            EXPECT_EQ(UnitDetail::codeOf(dynamic_cast<const ember::MenuItem*>(menu->getChildByTag(kConditionButtonTag))),
                      unit->macroConditions[i]);
        }
    }
}

TEST_F(MacroBarDragTest, DuringTheDragTheBarFollowsTheFingerAndTheNumbersHide)
{
    ember::test::Finger one = finger();
    one.down(grip(4));
    frames(1);
    EXPECT_EQ(page->mode, kDetailBarDrag);
    EXPECT_EQ(page->draggedBar, page->macroBars.at(4));
    EXPECT_EQ(page->draggedBar->getLocalZOrder(), 100);
    one.move(Vec2(300, 420));
    frames(5);
    // Where the finger is (the view's pixels round it a little).
    EXPECT_LT(page->macroBars.at(4)->getPosition().distance(Vec2(300, 420)), 0.01f);
    EXPECT_EQ(page->slotNumbers.at(0)->getOpacity(), 0);
    one.up(Vec2(300, 420));
    frames(5);
    EXPECT_EQ(slots(unit), inOrder({0, 4, 1, 2, 3}));

    // A touch beside the bars drags nothing and changes nothing.
    drag({Vec2(kBarX + 200, kBarTop), Vec2(kBarX + 200, 100)});
    EXPECT_EQ(slots(unit), inOrder({0, 4, 1, 2, 3}));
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
