// Items dragged by scripted touches on the detail view, on a fixed frame
// step: equipping (into the slot of the item's type, the worn one to the
// inventory), unequipping, the inventory edge, unusable items, the full
// inventory, the sale box with its question answered both ways, and what
// each leaves in memory, in the records and on disk.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"

namespace {

using inventorytest::InventoryTest;
using inventorytest::item;
using inventorytest::kHeight;
using inventorytest::kWidth;
using inventorytest::kWornBody;
using inventorytest::kWornHead;
using inventorytest::kWornWeapon;
using inventorytest::kWornAccessory;
using ember::Vec2;

using Serials = std::vector<std::int32_t>;

class ItemDragTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(openDetail(), nullptr);
        ASSERT_NE(grid, nullptr);
        shown = status->shownUnit;
        ASSERT_EQ(shown->unitId, 10001);
    }

    // The drag is over: nothing in the hand, the grid free, the page idle.
    void expectSettled() const
    {
        EXPECT_EQ(status->heldItem, nullptr);
        EXPECT_EQ(status->draggedIcon, nullptr);
        EXPECT_FALSE(grid->locked);
        EXPECT_EQ(screen->unitDetail->mode, kDetailIdle);
        EXPECT_EQ(status->itemInfoBox->getPosition(), kParkedInfoBox);
    }

    // A drag whose lift reaches the screen's receivers at exactly the
    // point given (a touch through the view lands a rounding away).
    void dragToExactly(const std::vector<Vec2>& path, const Vec2& drop)
    {
        ember::test::Finger one = dragWithoutLifting(path);
        grid->touchEnded(drop);
        screen->unitDetail->touchEnded(drop);
        status->touchEnded(drop);
        one.cancel(drop);
        frames(1);
    }

    Unit* shown = nullptr;
};

TEST_F(ItemDragTest, AnInventoryItemGoesToTheSlotOfItsTypeAndTheWornOneToTheInventory)
{
    // Item 101 (a helmet, cell 0) dropped over the body slot.
    services.calls.clear();
    drag({cellPoint(0), {650, 400}, slotPoint(1)});
    EXPECT_EQ(worn(shown), (Serials{101, kWornBody, kWornWeapon, kWornAccessory}));
    EXPECT_EQ(gridSerials(), (Serials{kWornHead, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    expectSettled();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_equip.wav", "effect sound/se_equip.wav"}));
    // Its icon is in the head slot, the values count it.
    ASSERT_NE(status->getChildByTag(kItemHead + kEquipIconTagBase), nullptr);
    frames(10);
    EXPECT_EQ(status->getChildByTag(kItemHead + kEquipIconTagBase)->getPosition(), status->slotCentre(0));
    EXPECT_EQ(grid->items.at(0)->icon->getPosition(), ItemListLayer::cellCentre(0, kHeight));

    // Equipping lives in memory until the detail view is left.
    EXPECT_EQ(worn(user->roster[0]), (Serials{kWornHead, kWornBody, kWornWeapon, kWornAccessory}));
    screen->onBack(screen->backButton);
    EXPECT_EQ(worn(user->roster[0]), (Serials{101, kWornBody, kWornWeapon, kWornAccessory}));
    const SaveSlot saved = savedSlot();
    EXPECT_EQ(worn(saved.roster[0]), (Serials{101, kWornBody, kWornWeapon, kWornAccessory}));
    EXPECT_EQ(itemCounts(saved), expectedCounts(10, {}));
}

TEST_F(ItemDragTest, AnEquippedItemStoredGoesToTheInventoryAndItsRecordAtOnce)
{
    const SaveSlot before = savedSlot();
    drag({slotPoint(2), {700, 300}, {800, 400}});
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, 0, kWornAccessory}));
    EXPECT_EQ(grid->items.size(), 11u);
    EXPECT_EQ(grid->items.at(0)->hp, kWornWeapon) << "stored where the screen's top is";
    expectSettled();
    // The unit's record is written at once, the inventory's records and the
    // file when the view is left.
    EXPECT_EQ(worn(user->roster[0]), (Serials{kWornHead, kWornBody, 0, kWornAccessory}));
    EXPECT_EQ(user->inventory.size(), 10u);
    EXPECT_EQ(savedSlot(), before);
    screen->onBack(screen->backButton);
    EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(10, {}));
    EXPECT_EQ(savedSlot().inventory.front().hp, kWornWeapon);
}

TEST_F(ItemDragTest, TheInventoryEdgeReturnsAnInventoryItemAndRollsAnEquippedOneBack)
{
    const float edge = kWidth / 2 + 136.0f;
    // Exactly on the edge: an inventory item goes back.
    dragToExactly({cellPoint(1), {650, 400}}, {edge, 400});
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, kWornWeapon, kWornAccessory}));
    EXPECT_EQ(grid->items.size(), 10u);
    expectSettled();
    // ... and an equipped one rolls back into its slot.
    dragToExactly({slotPoint(3), {650, 400}}, {edge, 400});
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, kWornWeapon, kWornAccessory}));
    EXPECT_EQ(grid->items.size(), 10u);
    expectSettled();
    EXPECT_EQ(status->draggedSlot, 0);
    frames(10);
    EXPECT_EQ(status->getChildByTag(kItemAccessory + kEquipIconTagBase)->getPosition(), status->slotCentre(3));
    // One point further in, it is stored.
    dragToExactly({slotPoint(3), {650, 400}}, {edge + 1.0f, 400});
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, kWornWeapon, 0}));
    EXPECT_EQ(grid->items.size(), 11u);
}

TEST_F(ItemDragTest, WhatTheUnitCannotWearReturnsSilently)
{
    struct Case
    {
        const char* what;
        ItemRecord record;
    };
    ItemRecord oddBlade = item(kItemWeapon, 201);
    oddBlade.itemId = 31112;
    oddBlade.weaponType = 10;
    ItemRecord potion;
    potion.type = kItemConsumable;
    potion.itemId = 5001;
    potion.level = 1;
    potion.reqLevel = 1;
    potion.hp = 202;
    const Case cases[] = {
        {"another weapon type", oddBlade},
        {"a level above the unit's", item(kItemBody, 203, 1, 8)},
        {"a consumable", potion},
    };
    for (const Case& c : cases) {
        user->inventory = {c.record};
        ASSERT_NE(openDetail(), nullptr) << c.what;
        shown = status->shownUnit;
        ASSERT_EQ(grid->items.size(), 1u) << c.what;
        services.calls.clear();
        drag({cellPoint(0), {650, 400}, panelPoint()});
        EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, kWornWeapon, kWornAccessory})) << c.what;
        EXPECT_EQ(gridSerials(), Serials{c.record.hp}) << c.what;
        EXPECT_EQ(question(), nullptr) << c.what;
        EXPECT_TRUE(popups(screen).empty()) << c.what;
        EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_equip.wav", "effect sound/se_equip.wav"}))
            << c.what;
        expectSettled();
    }
}

TEST_F(ItemDragTest, AnEquippedItemIsStoredOnlyWithinTheInventorysPlaces)
{
    const std::array<ItemRecord, kEquipSlotCount> fixture = user->roster[0].equipment;
    for (const int count : {kMaxInventoryItems - 1, kMaxInventoryItems}) {
        fillInventory(count);
        user->roster[0].equipment = fixture;
        ASSERT_NE(openDetail(), nullptr) << count;
        shown = status->shownUnit;
        drag({slotPoint(0), {650, 400}, {800, 400}});
        const bool stored = count < kMaxInventoryItems;
        EXPECT_EQ(worn(shown)[0], stored ? 0 : kWornHead) << count;
        EXPECT_EQ(grid->items.size(), static_cast<std::size_t>(kMaxInventoryItems)) << count;
        expectSettled();
        // A second one never makes 251.
        drag({slotPoint(1), {650, 400}, {800, 400}});
        EXPECT_EQ(worn(shown)[1], kWornBody) << count;
        EXPECT_EQ(grid->items.size(), static_cast<std::size_t>(kMaxInventoryItems)) << count;
        screen->onBack(screen->backButton);
        EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(count, {})) << count;
    }
}

TEST_F(ItemDragTest, TheSaleBoxAsksAndTheAnswerSellsOrReturns)
{
    const Vec2 box = saleBoxPoint();
    // The box's edges count; it grows while the finger is over it.
    EXPECT_EQ(status->saleBox(), ember::Rect(kWidth / 2 + 134, kHeight / 2 - 240, 80, 80));
    ember::test::Finger one = finger();
    one.down(cellPoint(2));
    frames(1);
    one.move(Vec2(kWidth / 2 + 135, kHeight / 2 - 161));
    frames(1);
    EXPECT_FLOAT_EQ(screen->unitDetail->sellButton->getScale(), 1.1f);
    one.move(box);
    frames(1);
    one.up(box);
    frames(1);
    PopupLayer* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getTag(), 501);
    const std::int32_t price = Item::createWithRecord(item(kItemWeapon, 103), false)->getSellPrice();
    EXPECT_EQ(message(asked), "Sell for " + std::to_string(price) + " gold?");
    // The drag waits for the answer.
    EXPECT_NE(status->heldItem, nullptr);
    EXPECT_TRUE(grid->locked);
    EXPECT_EQ(screen->unitDetail->mode, kDetailItemDrag);

    // Declined: the item returns.
    const double gold = user->getGold();
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(grid->items.size(), 10u);
    EXPECT_EQ(user->getGold(), gold);
    expectSettled();
    frames(40); // the question slides out

    // Accepted: sold, the inventory saved at once.
    const std::int32_t sold = grid->items.at(5)->hp;
    drag({cellPoint(5), {700, 300}, box});
    ASSERT_NE(question(), nullptr);
    services.calls.clear();
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(user->getGold(), gold + Item::createWithRecord(item(1 + (sold - 101) % 4, sold), false)->getSellPrice());
    EXPECT_EQ(grid->items.size(), 9u);
    expectSettled();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"effect sound/se_click1.wav", "effect sound/se_stealCoin.wav",
                                                        "effect sound/se_stealCoin.wav"}));
    const SaveSlot saved = savedSlot();
    EXPECT_EQ(saved.gold, user->getGold());
    EXPECT_EQ(itemCounts(saved), expectedCounts(10, {sold}));
}

TEST_F(ItemDragTest, AnEquippedItemOnTheSaleBoxRollsBackWhenDeclinedAndIsSoldWhenNot)
{
    drag({slotPoint(2), {700, 300}, saleBoxPoint()});
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(screen->unitDetail->mode, kDetailEquipDrag);
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, kWornWeapon, kWornAccessory}));
    expectSettled();
    frames(40); // the question slides out

    const double gold = user->getGold();
    drag({slotPoint(2), {700, 300}, saleBoxPoint()});
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(worn(shown), (Serials{kWornHead, kWornBody, 0, kWornAccessory}));
    EXPECT_EQ(grid->items.size(), 10u);
    EXPECT_GT(user->getGold(), gold);
    EXPECT_EQ(worn(user->roster[0]), (Serials{kWornHead, kWornBody, 0, kWornAccessory}));
    EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(10, {kWornWeapon}));
}

TEST_F(ItemDragTest, ASaleAfterAnEquipSavesEveryItemOnce)
{
    // Equip item 101 (a helmet): the worn helmet goes to the inventory, the
    // unit's record does not know yet.
    drag({cellPoint(0), {650, 400}, panelPoint()});
    EXPECT_EQ(worn(shown)[0], 101);
    // Sell another item: the slot is saved now.
    drag({cellPoint(3), {700, 300}, saleBoxPoint()});
    const std::int32_t sold = status->heldItem->hp;
    screen->popupConfirmCallback(nullptr);

    // A crash here: the file is what a restart finds.
    closeScene();
    UserData::destroyInstance();
    user = UserData::getInstance();
    EXPECT_EQ(itemCounts(*user), expectedCounts(10, {sold}));
    EXPECT_EQ(worn(user->roster[0])[0], 101);
}

TEST_F(ItemDragTest, TheBackKeyDeclinesASaleAndReturnsAHeldItem)
{
    drag({cellPoint(4), {700, 300}, saleBoxPoint()});
    ASSERT_NE(question(), nullptr);
    frames(40);
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(grid->items.size(), 10u);
    expectSettled();
    frames(40);

    // A held item goes back before the key leaves the view.
    ember::test::Finger one = finger();
    one.down(slotPoint(0));
    frames(1);
    ASSERT_NE(status->heldItem, nullptr);
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(screen->viewMode, 0);
    EXPECT_EQ(status->heldItem, nullptr);
    EXPECT_EQ(worn(shown)[0], kWornHead);
    EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(10, {}));
    one.up(slotPoint(0));
    frames(1);
}

TEST_F(ItemDragTest, ADragDuringASaleSelectionEndsInTheIdleMode)
{
    UnitDetail* page = screen->unitDetail;
    page->onSaleToggle(page->saleToggle);
    ASSERT_EQ(grid->listMode, kListSale);
    // A worn item taken out and dropped on the panel goes back to its slot;
    // the page is idle again and the selection goes on.
    drag({slotPoint(0), {650, 400}, panelPoint()});
    frames(10);
    EXPECT_EQ(worn(shown)[0], kWornHead);
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_EQ(grid->listMode, kListSale);
    // So the back button ends the selection, and then leaves the view.
    screen->onBack(screen->backButton);
    EXPECT_EQ(grid->listMode, kListNormal);
    EXPECT_EQ(screen->viewMode, 1);
    screen->onBack(screen->backButton);
    EXPECT_EQ(screen->viewMode, 0);
}

TEST_F(ItemDragTest, TheBackKeyClosesTheMarkedItemsQuestionAndKeepsTheMarks)
{
    UnitDetail* page = screen->unitDetail;
    ItemTypeSelectLayer* grades = screen->itemTypeSelectLayer;
    page->onSelectAll(page->allButton);
    ASSERT_EQ(grid->saleSelection.size(), 10u);
    page->onSellButton(page->sellButton);
    ASSERT_NE(question(), nullptr);
    frames(40);
    const double gold = user->getGold();

    // Nothing is in the hand: the key closes the question and nothing else.
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_EQ(grid->listMode, kListSaleAll);
    EXPECT_EQ(grid->saleSelection.size(), 10u);
    for (const Item* marked : grid->items) EXPECT_EQ(marked->selectBox->getOpacity(), 255) << marked->hp;
    EXPECT_EQ(page->saleToggle->getSelectedIndex(), 1u);
    EXPECT_EQ(grades->getPosition(), Vec2::ZERO);
    for (const ember::MenuItemToggle* toggle : grades->toggles) EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(user->getGold(), gold);

    // Sell asks again, and the marked items go.
    page->onSellButton(page->sellButton);
    ASSERT_NE(question(), nullptr);
    screen->popupConfirmCallback(nullptr);
    EXPECT_TRUE(grid->items.empty());
    EXPECT_GT(user->getGold(), gold);
    EXPECT_EQ(grid->listMode, kListNormal);
}

TEST_F(ItemDragTest, ADischargeReturnsTheWornItemsWhenTheyAllFit)
{
    // 246 and four worn make 250; 247 would make 251.
    for (const int count : {kMaxInventoryItems - 4, kMaxInventoryItems - 3}) {
        fillInventory(count);
        user->roster = {formationtest::record(1, 10001, 7), formationtest::record(3, 10002, 7)};
        user->roster[0].equipment = {item(kItemHead, kWornHead), item(kItemBody, kWornBody),
                                     item(kItemWeapon, kWornWeapon, 1, 5), item(kItemAccessory, kWornAccessory)};
        const double gold = user->getGold();
        ASSERT_NE(openDetail(), nullptr) << count;
        const std::int64_t refund = 10 * std::int64_t{status->shownUnit->cost};
        screen->onDischarge(screen->dischargeButton);
        ASSERT_NE(question(), nullptr) << count;
        screen->popupConfirmCallback(nullptr);
        const bool fits = count + 4 <= kMaxInventoryItems;
        EXPECT_EQ(user->roster.size(), fits ? 1u : 2u) << count;
        EXPECT_EQ(user->getGold(), fits ? gold + static_cast<double>(refund) : gold) << count;
        if (!fits) {
            EXPECT_EQ(lastNotice(), "The inventory is full") << count;
        }
        // Nothing is lost: what the unit wore is in the inventory or still on it.
        EXPECT_EQ(itemCounts(*user), expectedCounts(count, {})) << count;
        if (fits) {
            EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(count, {})) << count;
        }
        frames(30);
        EXPECT_EQ(runningFormation() == screen, !fits) << count;
    }
}

TEST_F(ItemDragTest, ADischargeAfterAnEquipReturnsEachItemOnce)
{
    user->roster.push_back(formationtest::record(3, 10002, 7));
    ASSERT_NE(openDetail(), nullptr);
    shown = status->shownUnit;
    // Item 101 on, the worn helmet to the inventory, in memory only.
    drag({cellPoint(0), {650, 400}, panelPoint()});
    ASSERT_EQ(worn(shown)[0], 101);
    screen->onDischarge(screen->dischargeButton);
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(itemCounts(savedSlot()), expectedCounts(10, {}));
}

} // namespace
