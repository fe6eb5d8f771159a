// The detail view on a window taller than its panels (1024 by 768): the
// panels, the bars and the bag stand about the window's middle as on a
// 640-high one, at their full size, and a finger reaches the bag's rows
// where they show and the sale box over the sell button.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"

namespace {

using inventorytest::InventoryTest;
using ember::Vec2;

constexpr float kTallWidth = 1024.0f;
constexpr float kTallHeight = 768.0f;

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

TEST_F(FormationTallTest, ThePanelsStandAboutTheMiddleAtTheirSize)
{
    ASSERT_NE(openDetail(), nullptr);
    EXPECT_EQ(screen->detailScale, 1.0f);
    UnitDetail* page = screen->unitDetail;
    const Vec2 middle(kTallWidth / 2, kTallHeight / 2);
    EXPECT_EQ(page->macroPanel->getPosition(), middle + Vec2(-131, 15));
    EXPECT_EQ(page->inventoryPanel->getPosition(), middle + Vec2(135, 15));
    EXPECT_EQ(page->macroPanel->getContentSize(), ember::Size(356, 518));
    EXPECT_EQ(page->inventoryPanel->getContentSize(), ember::Size(356, 518));
    EXPECT_EQ(page->barX, static_cast<int>(kTallWidth / 2 - 144));
    EXPECT_EQ(page->barTopY, static_cast<int>(kTallHeight / 2 + 162));
    EXPECT_EQ(page->barSpacing, 82);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page->macroBars.at(static_cast<std::size_t>(i))->getPosition(),
                  Vec2(static_cast<float>(page->barX), static_cast<float>(page->barTopY - 82 * i)));
    }
    // The bag: its first row 190 above the middle, its list as long as the
    // window leaves.
    EXPECT_EQ(ItemListLayer::cellCentre(0, kTallHeight), Vec2(30, kTallHeight / 2 + 220));
    EXPECT_EQ(ItemListLayer::cellCentre(7, kTallHeight), Vec2(154, kTallHeight / 2 + 220 - 62));
    EXPECT_EQ(grid->listHeight, static_cast<int>(2740 - kTallHeight));

    // A row that shows takes a finger: marked in a sale selection.
    page->onSaleToggle(page->saleToggle);
    Item* item = grid->items.at(12);
    const Vec2 at = item->icon->getParent()->convertToWorldSpace(item->icon->getPosition());
    finger().tap(at);
    frames(1);
    ASSERT_EQ(grid->saleSelection.size(), 1u);
    EXPECT_EQ(grid->saleSelection.at(0), item);
    page->onSaleToggle(page->saleToggle);
    frames(1);

    // The sale box is where the panel's sell button shows.
    const ember::Rect sale = status->saleBox();
    const Vec2 sell = shownBox(page->sellButton).origin + Vec2(32, 32);
    EXPECT_TRUE(sale.containsPoint(sell)) << sell.x << "," << sell.y;
}

} // namespace
