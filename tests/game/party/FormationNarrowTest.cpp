// The detail view on a 4:3 window, too narrow for its three panels: they
// are drawn smaller about their centre, lie whole in the window, and a
// finger on an icon or an equipment slot where it shows reaches it.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::kHeight;
using ember::Vec2;

// 4:3 at the design height.
constexpr float kNarrowWidth = kHeight * 4.0f / 3.0f;

class FormationNarrowTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        view->setDesignResolutionSize(kNarrowWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
    }

    // Where a node's centre shows on the window.
    static Vec2 shownCentre(const ember::Node* node)
    {
        const ember::Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    // The node's box as it shows on the window lies within the window.
    static bool liesInWindow(const ember::Node* node)
    {
        const ember::Size size = node->getContentSize();
        const Vec2 lowLeft = node->convertToWorldSpace(Vec2::ZERO);
        const Vec2 upRight = node->convertToWorldSpace(Vec2(size.width, size.height));
        return lowLeft.x >= 0.0f && lowLeft.y >= 0.0f && upRight.x <= kNarrowWidth && upRight.y <= kHeight;
    }
};

TEST_F(FormationNarrowTest, ThePanelsLieWholeInTheWindow)
{
    ASSERT_NE(openDetail(), nullptr);
    EXPECT_LT(screen->detailScale, 1.0f);
    UnitDetail* page = screen->unitDetail;
    for (const ember::Node* node : {static_cast<const ember::Node*>(page->macroPanel),
                                    static_cast<const ember::Node*>(page->inventoryPanel),
                                    static_cast<const ember::Node*>(page->bestButton),
                                    static_cast<const ember::Node*>(page->sortButton)}) {
        EXPECT_TRUE(liesInWindow(node)) << node->getName();
    }
    // The status panel stays between the two, at the same size.
    const Vec2 macroRight = page->macroPanel->convertToWorldSpace(Vec2(page->macroPanel->getContentSize().width, 0));
    const Vec2 inventoryLeft = page->inventoryPanel->convertToWorldSpace(Vec2::ZERO);
    const Vec2 statusCentre = screen->detailToScreen(Vec2(kNarrowWidth / 2 + 2.0f, kHeight / 2 + 15.0f));
    EXPECT_LT(macroRight.x, statusCentre.x);
    EXPECT_GT(inventoryLeft.x, statusCentre.x);
    // The full-size layout's ends: the macro panel's left edge, the sort
    // button's right one.
    EXPECT_GE(screen->detailToScreen(Vec2(kNarrowWidth / 2 - 487.0f, 0)).x, 0.0f);
    EXPECT_LE(screen->detailToScreen(Vec2(kNarrowWidth / 2 + 494.0f, 0)).x, kNarrowWidth);
    const Vec2 back = screen->screenToDetail(screen->detailToScreen(Vec2(100, 200)));
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 200.0f, 1e-3f);
}

TEST_F(FormationNarrowTest, AFingerReachesWhatItShowsOn)
{
    ASSERT_NE(openDetail(), nullptr);
    // An icon of the grid, marked in a sale selection where it shows.
    UnitDetail* page = screen->unitDetail;
    page->onSaleToggle(page->saleToggle);
    Item* third = grid->items.at(2);
    finger().tap(shownCentre(third->icon));
    frames(1);
    ASSERT_EQ(grid->saleSelection.size(), 1u);
    EXPECT_EQ(grid->saleSelection.at(0), third);
    page->onSaleToggle(page->saleToggle);
    frames(1);

    // The worn weapon, taken out of its slot where it shows and dropped on
    // the inventory, goes into the grid.
    ember::Node* weapon = status->getChildByTag(11 + 2);
    ASSERT_NE(weapon, nullptr);
    const Vec2 from = shownCentre(weapon);
    const Vec2 to = shownCentre(grid->items.at(9)->icon) + Vec2(0, -40);
    drag({from, from + (to - from) * 0.5f, to});
    frames(10);
    EXPECT_EQ(status->shownUnit->equipment[2], nullptr);
    EXPECT_EQ(grid->items.size(), 11u);
}

} // namespace
