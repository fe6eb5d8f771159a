// The inventory grid: its cells at H = 640, the records it skips, its
// coasting and springing back on a fixed clock, the two orders, and the
// sale of marked items with the grade panel (scripted taps on the grid).
#include <gtest/gtest.h>

#include <cmath>

#include "InventoryTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemToggle.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::item;
using inventorytest::kHeight;
using inventorytest::kWidth;
using ember::Vec2;

using Serials = std::vector<std::int32_t>;

class InventoryGridTest : public InventoryTest
{
protected:
    // The grid released at a height, coasting until it stops; its last y.
    float coastFrom(float y)
    {
        grid->setPositionY(y);
        grid->scrollVelocity = 0.0f;
        grid->scrollState = 2;
        for (int i = 0; i < 600 && grid->scrollState == 2; ++i) frames(1);
        EXPECT_EQ(grid->scrollState, 0) << "still coasting after ten seconds";
        return grid->getPositionY();
    }

    void tapCell(int index)
    {
        finger().tap(cellPoint(index));
        frames(1);
    }
};

TEST_F(InventoryGridTest, CellsAtTheScreensHeightAndTheRecordsItSkips)
{
    user->inventory.insert(user->inventory.begin() + 3, ItemRecord{});
    ASSERT_NE(openDetail(), nullptr);
    EXPECT_EQ(grid->listHeight, 2100);
    // Item 7: column 2 of row 1.
    EXPECT_EQ(ItemListLayer::cellCentre(7, kHeight), Vec2(154, 478));
    EXPECT_EQ(ItemListLayer::cellCentre(0, kHeight), Vec2(30, 540));
    EXPECT_EQ(ItemListLayer::cellCentre(249, kHeight), Vec2(278, 540 - 62 * 49));
    // The empty record leaves no gap.
    EXPECT_EQ(gridSerials(), (Serials{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    for (std::size_t i = 0; i < grid->items.size(); ++i) {
        EXPECT_EQ(grid->items.at(i)->icon->getPosition(), ItemListLayer::cellCentre(static_cast<int>(i), kHeight));
        EXPECT_EQ(grid->items.at(i)->icon->getLocalZOrder(), 3);
        EXPECT_EQ(grid->items.at(i)->iconShadow->getLocalZOrder(), 2);
    }
    int slots = 0;
    for (const ember::Node* child : grid->getChildren()) slots += child->getLocalZOrder() == 1 ? 1 : 0;
    EXPECT_EQ(slots, kInventoryColumns * kInventoryRows);
    EXPECT_EQ(grid->getPosition(), Vec2(kWidth / 2 + 154, 0));
    // The script of a play-through finds the cells and slots by name.
    EXPECT_EQ(grid->items.at(7)->icon->getName(), "formation.items.cell.7");
    const ember::Node* weapon = screen->unitStatus->getChildByName("formation.items.weapon");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->getPosition() + Vec2(31, 31), screen->unitStatus->slotCentre(2));
    // Written back, the empty record is gone.
    screen->onBack(screen->backButton);
    EXPECT_EQ(user->inventory.size(), 10u);
}

TEST_F(InventoryGridTest, ReleasedBeyondAnEndItSpringsBackIntoItsRange)
{
    ASSERT_NE(openDetail(), nullptr);
    const float top = 2740.0f;
    EXPECT_NEAR(coastFrom(3300.0f), top, 1.5f);
    EXPECT_NEAR(coastFrom(-400.0f), 0.0f, 1.5f);
    // Within the range nothing pulls.
    grid->setPositionY(1000.0f);
    grid->scrollState = 2;
    grid->scrollVelocity = 0.0f;
    frames(1);
    EXPECT_EQ(grid->getPositionY(), 1000.0f);
    EXPECT_EQ(grid->scrollState, 0);
}

TEST_F(InventoryGridTest, AFingerScrollsItAndItCoastsOnSlowing)
{
    ASSERT_NE(openDetail(), nullptr);
    ember::test::Finger one = finger();
    one.down({800, 300});
    frames(1);
    one.move({800, 330});
    frames(1);
    EXPECT_NEAR(grid->getPositionY(), 30.0f, 0.01f);
    one.up({800, 330});
    frames(1);
    // The last step of 30 points, slowed by (1 - 5t) each frame.
    const float t = 1.0f / 60.0f;
    EXPECT_NEAR(grid->getPositionY(), 30.0f + 30.0f * (1 - 5 * t), 0.05f);
    for (int i = 0; i < 200 && grid->scrollState == 2; ++i) frames(1);
    EXPECT_EQ(grid->scrollState, 0);
    const float rest = grid->getPositionY();
    frames(5);
    EXPECT_EQ(grid->getPositionY(), rest);
    // A touch that began left of the grid does not scroll it.
    one.down({kWidth / 2 + 137, 300});
    frames(1);
    one.move({kWidth / 2 + 137, 360});
    frames(1);
    EXPECT_EQ(grid->getPositionY(), rest);
    one.up({kWidth / 2 + 137, 360});
    frames(1);
}

TEST_F(InventoryGridTest, SortedByIdOrByWhereTheIconsStand)
{
    user->inventory = {item(kItemBody, 1, 3), item(kItemHead, 2, 1), item(kItemWeapon, 3, 2), item(kItemHead, 4, 2)};
    ASSERT_NE(openDetail(), nullptr);
    // Ids 23001, 11003, 32001, 12003.
    screen->unitDetail->onSortButton(nullptr);
    EXPECT_EQ(gridSerials(), (Serials{2, 4, 1, 3}));
    EXPECT_EQ(grid->items.at(1)->icon->getPosition(), ItemListLayer::cellCentre(1, kHeight));

    // By position: rows from the top, within half an icon height one row,
    // then from the left.
    struct Case
    {
        Vec2 first;
        Vec2 second;
        bool firstGoesBefore;
    };
    Item* a = grid->items.at(0);
    Item* b = grid->items.at(1);
    for (Item* icon : {a, b}) icon->icon->setContentSize(ember::Size(60, 60));
    const Case cases[] = {
        {{100, 400}, {30, 300}, true},
        {{30, 300}, {100, 400}, false},
        // Half an icon lower is still the same row; further down it is not.
        {{100, 370}, {30, 400}, false},
        {{30, 370}, {100, 400}, true},
        {{30, 369}, {100, 400}, false},
        {{100, 431}, {30, 400}, true},
        // Within a row, a quarter icon to the right is no longer before.
        {{40, 400}, {30, 400}, false},
        {{100, 400}, {100, 400}, false},
    };
    for (const Case& c : cases) {
        a->icon->setPosition(c.first);
        b->icon->setPosition(c.second);
        EXPECT_EQ(ItemListLayer::compareByPosition(a, b), c.firstGoesBefore) << c.first.x << "," << c.first.y;
    }
    // Moved icons decide the order of a sort by position.
    grid->items.at(3)->icon->setPosition(ItemListLayer::cellCentre(0, kHeight) + Vec2(-20, 0));
    grid->sortByPosition();
    EXPECT_EQ(grid->items.at(0)->hp, 3);
}

TEST_F(InventoryGridTest, MarkedItemsAreSoldTogether)
{
    ASSERT_NE(openDetail(), nullptr);
    UnitDetail* page = screen->unitDetail;
    // Nothing marked: the sell button only clicks.
    page->onSellButton(nullptr);
    EXPECT_EQ(question(), nullptr);

    page->onSaleToggle(page->saleToggle);
    EXPECT_EQ(grid->listMode, kListSale);
    EXPECT_EQ(screen->itemTypeSelectLayer->getPosition(), Vec2::ZERO);
    tapCell(1);
    tapCell(4);
    tapCell(6);
    tapCell(4); // marked again: unmarked
    EXPECT_EQ(grid->saleSelection.size(), 2u);
    EXPECT_EQ(grid->items.at(1)->selectBox->getOpacity(), 255);
    EXPECT_EQ(grid->items.at(4)->selectBox->getOpacity(), 0);
    EXPECT_EQ(page->tapMarker->getPosition(), Vec2(kWidth / 2 + 172, kHeight / 2 - 225));
    EXPECT_EQ(grid->items.size(), 10u) << "a sale selection takes nothing out";

    const std::int64_t total = grid->items.at(1)->getSellPrice() + grid->items.at(6)->getSellPrice();
    const Serials sold{grid->items.at(1)->hp, grid->items.at(6)->hp};
    page->onSellButton(nullptr);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->getTag(), 502);
    EXPECT_EQ(message(question()), "Sell for " + std::to_string(total) + " gold?");
    // Declined: the marks go, the panel is parked.
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(grid->listMode, kListNormal);
    EXPECT_TRUE(grid->saleSelection.empty());
    EXPECT_EQ(grid->items.at(1)->selectBox->getOpacity(), 0);
    EXPECT_EQ(screen->itemTypeSelectLayer->getPosition(), Vec2(-2000, 0));
    frames(40);

    page->onSaleToggle(page->saleToggle);
    tapCell(1);
    tapCell(6);
    const double gold = user->getGold();
    page->onSellButton(nullptr);
    services.calls.clear();
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(user->getGold(), gold + static_cast<double>(total));
    EXPECT_EQ(grid->items.size(), 8u);
    EXPECT_EQ(grid->listMode, kListNormal);
    EXPECT_EQ(page->saleToggle->getSelectedIndex(), 0u);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav", "effect sound/se_ring.wav"}));
    frames(1);
    EXPECT_EQ(page->tapMarker->getPosition(), Vec2(0, -500));
    const SaveSlot saved = savedSlot();
    EXPECT_EQ(saved.gold, user->getGold());
    EXPECT_EQ(itemCounts(saved), expectedCounts(10, sold));
}

TEST_F(InventoryGridTest, TheGradePanelMarksWholeGroups)
{
    user->inventory = {item(kItemHead, 1, 5), item(kItemAccessory, 2), item(kItemBody, 3, 5), item(kItemWeapon, 4, 2),
                       item(kItemAccessory, 5)};
    ASSERT_NE(openDetail(), nullptr);
    UnitDetail* page = screen->unitDetail;
    ItemTypeSelectLayer* grades = screen->itemTypeSelectLayer;
    ASSERT_EQ(grades->toggles.size(), 11u);
    EXPECT_EQ(grades->toggles.at(0)->getName(), "formation.items.grade1");
    EXPECT_EQ(grades->toggles.at(10)->getName(), "formation.items.accessories");
    for (int i = 0; i < kGradeToggleCount; ++i) {
        EXPECT_EQ(grades->toggles.at(static_cast<std::size_t>(i))->getTag(), i);
        EXPECT_EQ(ItemTypeSelectLayer::togglePosition(i), Vec2(52, 290 - 58 * i)) << i;
    }
    page->onSaleToggle(page->saleToggle);

    auto press = [&](int toggle) {
        ember::MenuItemToggle* pressed = grades->toggles.at(static_cast<std::size_t>(toggle));
        pressed->activate();
    };
    auto marked = [&] {
        Serials serials;
        for (const Item* held : grid->saleSelection) serials.push_back(held->hp);
        std::sort(serials.begin(), serials.end());
        return serials;
    };
    press(10); // every accessory
    EXPECT_EQ(marked(), (Serials{2, 5}));
    press(4); // grade 5, no accessories
    EXPECT_EQ(marked(), (Serials{1, 2, 3, 5}));
    press(4);
    EXPECT_EQ(marked(), (Serials{2, 5}));
    press(4);
    press(4);
    press(4);
    EXPECT_EQ(grid->saleSelection.size(), 4u) << "each member once";
    press(10);
    EXPECT_EQ(marked(), (Serials{1, 3}));

    // Mark all, then end the selection by the toggle.
    page->onSelectAll(nullptr);
    EXPECT_EQ(grid->listMode, kListSaleAll);
    EXPECT_EQ(grid->saleSelection.size(), 5u);
    for (ember::MenuItemToggle* toggle : grades->toggles) EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    page->onSaleToggle(page->saleToggle);
    EXPECT_EQ(grid->listMode, kListNormal);
    EXPECT_TRUE(grid->saleSelection.empty());
    for (ember::MenuItemToggle* toggle : grades->toggles) EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The back button ends a selection and leaves the view as it is.
    page->onSelectAll(nullptr);
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_EQ(grid->listMode, kListNormal);
    EXPECT_EQ(grades->getPosition(), Vec2(-2000, 0));
}

TEST_F(InventoryGridTest, TheGradePanelStandsAsItsLayoutHasIt)
{
    ASSERT_NE(openDetail(), nullptr);
    ItemTypeSelectLayer* grades = screen->itemTypeSelectLayer;
    const Vec2 middle(kWidth / 2, kHeight / 2);
    // The backdrop hangs from the top, the catcher darkens the middle, the
    // toggles stand in one column from the middle.
    const ember::Node* catcher = nullptr;
    for (const ember::Node* child : grades->getChildren())
        if (!catcher) catcher = child->getChildByName("formation.items.gradeshade");
    ASSERT_NE(catcher, nullptr);
    const ember::Node* column = grades->toggles.at(0)->getParent();
    const struct
    {
        const char* what;
        const ember::Node* node;
        Vec2 position;
        Vec2 anchor;
        Vec2 scale;
        int opacity;
        int z;
    } cases[] = {
        {"backdrop", grades->background, {kWidth / 2 + 40, kHeight}, {0.5f, 1}, {1, 50}, 255, 3},
        {"catcher", catcher, middle, {0.5f, 0.5f}, {2.15f, 20}, 180, 0},
        {"catcher's menu", catcher->getParent(), Vec2::ZERO, {0.5f, 0.5f}, {1, 1}, 255, 3},
        {"toggles' menu", column, middle, {0.5f, 0.5f}, {1, 1}, 255, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.node->getPosition(), c.position);
        EXPECT_EQ(c.node->getAnchorPoint(), c.anchor);
        EXPECT_FLOAT_EQ(c.node->getScaleX(), c.scale.x);
        EXPECT_FLOAT_EQ(c.node->getScaleY(), c.scale.y);
        EXPECT_EQ(c.node->getOpacity(), c.opacity);
        EXPECT_EQ(c.node->getLocalZOrder(), c.z);
    }
    // Inside each state of a toggle: the check box past its bottom left
    // corner, the grade's badge above it (toggles 2 to 10), the caption from
    // its left edge.
    for (int i = 0; i < kGradeToggleCount; ++i) {
        SCOPED_TRACE("toggle " + std::to_string(i));
        const ember::MenuItemToggle* toggle = grades->toggles.at(static_cast<std::size_t>(i));
        for (const ember::MenuItem* state : toggle->getSubItems()) {
            EXPECT_EQ(state->getTag() % 100, i);
            const ember::Vector<ember::Node*>& parts = state->getChildren();
            const std::size_t expected = i >= 2 ? 5u : 4u; // both images, check, (badge,) caption
            ASSERT_EQ(parts.size(), expected);
            const ember::Node* check = parts.at(2);
            EXPECT_EQ(check->getPosition(), Vec2(-30, -12));
            EXPECT_EQ(check->getAnchorPoint(), Vec2::ZERO);
            EXPECT_EQ(check->getLocalZOrder(), 1);
            if (i >= 2) {
                EXPECT_EQ(parts.at(3)->getPosition(), Vec2(-16, 96));
                EXPECT_EQ(parts.at(3)->getLocalZOrder(), 2);
            }
            const ember::Node* caption = parts.at(expected - 1);
            EXPECT_EQ(caption->getAnchorPoint(), Vec2(0, 0.5f));
            EXPECT_EQ(caption->getPosition(), Vec2(6, state->getContentSize().height / 2 - 2));
            EXPECT_EQ(caption->getLocalZOrder(), 2);
        }
    }
}

} // namespace
