// The detail view on a window taller than its panels (1024 by 768): the
// macro and inventory panels reach down to the bottom buttons, with no bare
// band between; the bars spread over the taller panel, the bag shows more
// rows and a finger reaches them, and the sale box stays on the panel's
// sell button.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"

namespace {

using inventorytest::InventoryTest;
using ember::Vec2;

constexpr float kTallWidth = 1024.0f;
constexpr float kTallHeight = 768.0f;
// The most room left between the panels and the buttons under them.
constexpr float kMostGap = 10.0f;

class FormationTallTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        view->setDesignResolutionSize(kTallWidth, kTallHeight, ember::ResolutionPolicy::SHOW_ALL);
        addFrame("formDetailBG.png", 356, 518);
        addFrame("macroBar.png", 330, 80);
        addFrame("btn_middle_n.png", 200, 64);
        addFrame("btn_middle_s.png", 200, 64);
        fillInventory(40);
    }

    static ember::Rect shownBox(const ember::Node* node)
    {
        const ember::Size size = node->getContentSize();
        const Vec2 lowLeft = node->convertToWorldSpace(Vec2::ZERO);
        const Vec2 upRight = node->convertToWorldSpace(Vec2(size.width, size.height));
        return ember::Rect(lowLeft, ember::Size(upRight.x - lowLeft.x, upRight.y - lowLeft.y));
    }
};

TEST_F(FormationTallTest, TheSidePanelsReachTheButtonsAndHoldMore)
{
    ASSERT_NE(openDetail(), nullptr);
    EXPECT_EQ(screen->detailScale, 1.0f);
    UnitDetail* page = screen->unitDetail;
    const ember::Rect button = shownBox(screen->backButton);
    for (const ember::Node* panel : {static_cast<const ember::Node*>(page->macroPanel),
                                     static_cast<const ember::Node*>(page->inventoryPanel)}) {
        const ember::Rect box = shownBox(panel);
        EXPECT_GE(box.getMinY(), button.getMaxY());
        EXPECT_LT(box.getMinY() - button.getMaxY(), kMostGap) << "a bare band above the buttons";
        EXPECT_LT(box.getMaxY(), kTallHeight);
        // The bars stand inside the panel, over its buttons, evenly.
        for (const ember::Sprite* bar : page->macroBars) {
            if (panel != page->macroPanel) break;
            const ember::Rect barBox = shownBox(bar);
            EXPECT_GT(barBox.getMinY(), shownBox(page->bestButton).getMaxY());
            EXPECT_LT(barBox.getMaxY(), box.getMaxY());
        }
    }
    EXPECT_GT(page->barSpacing, 82);

    // The eighth row shows and takes a finger: marked in a sale selection.
    ASSERT_GE(grid->items.size(), 36u);
    page->onSaleToggle(page->saleToggle);
    Item* low = grid->items.at(35);
    const Vec2 at = low->icon->getParent()->convertToWorldSpace(low->icon->getPosition());
    EXPECT_GT(at.y, shownBox(page->sortButton).getMaxY());
    finger().tap(at);
    frames(1);
    ASSERT_EQ(grid->saleSelection.size(), 1u);
    EXPECT_EQ(grid->saleSelection.at(0), low);
    page->onSaleToggle(page->saleToggle);
    frames(1);

    // The sale box is where the panel's sell button shows.
    const ember::Rect sale = status->saleBox();
    const Vec2 sell = shownBox(page->sellButton).origin + Vec2(32, 32);
    EXPECT_TRUE(sale.containsPoint(sell)) << sell.x << "," << sell.y;
}

} // namespace
