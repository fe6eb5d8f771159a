// The result screen's reward items after the reveal: tapped for their
// details, picked one by one or all at once, sorted, and sold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultScreenTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/2d/text/Label.h"
#include "game/result/ResultLayout.h"
#include "game/ui/BattleText.h"

namespace {

using ember::Vec2;

// Drives the opened result screen with simulated touches and checks the item panel's state, labels
// and sounds. The fixture adds the panel's texts to the saved tables, ends a battle with packs of
// alternating hoods and robes, opens the screen and runs the reveal to its end, because the panel
// ignores input until then. Tests aim at the grid through cell() and read the live item list
// through items(), so index and place stay in step after a sort or a sale. Seven packs fill the
// first row of six and put one icon in the second.
constexpr std::int32_t kPacks = 7;
// The ids of the hood and the robe at level 1 (the level is part of an id).
constexpr std::int32_t kHoodId = 11001;
// The hood's id is the lower one, so sorting by id puts the hoods first.
constexpr std::int32_t kRobeId = 21001;

// A touch lands within a rounding of where it was sent.
void expectAt(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.05f);
    EXPECT_NEAR(actual.y, expected.y, 0.05f);
}
// Where the info panel is parked after a tap that hits no icon. Before the first tap it stands
// somewhere else, so this value fits only after a miss.
const Vec2 kPanelHidden(-500, -500);

class ResultInventoryPanelTest : public resulttest::ResultScreenTest
{
protected:
    void SetUp() override
    {
        ResultScreenTest::SetUp();
        // A skip in the base SetUp() returns from that function alone. Without this check the rest
        // would run on a fixture that is not set up.
        if (IsSkipped()) return;
        // The new texts are added to a copy of the tables the base fixture uses, so the items and
        // units it relies on are still there when the files are written again.
        gametest::FixtureTables tables = saveTables();
        tables.texts.push_back({30112, "Sell for %d gold?", "", ""});
        tables.texts.push_back({10002, "OK", "", ""});
        for (const LocalString& text : std::vector<LocalString>{{21001, "Req. Lv %d\n", "", ""},
                                                                 {21006, "Common", "", ""},
                                                                 {21007, "\nHead\n", "", ""},
                                                                 {21011, "All", "", ""},
                                                                 {21035, "Sell: %d", "", ""}}) {
            tables.texts.push_back(text);
        }
        writeTables(tables);
        // The base SetUp() comes before the new texts are written, so the tables are loaded again
        // to bring them in.
        ASSERT_TRUE(game()->loadDataTables());
        // Set before the battle ends and the screen opens, so that the packs hold hood, robe, hood
        // and so on, the order the sort and sale tests start from.
        draw = resulttest::hoodsAndRobes();
        endCampaignBattle(kPacks);
        screen = openResult();
        ASSERT_NE(screen, nullptr);
        // This tap hurries the reveal, which would otherwise count up frame by frame before each
        // test.
        finger().tap(Vec2(100, 300));
        revealAll(screen);
        ASSERT_EQ(items().size(), static_cast<std::size_t>(kPacks));
    }

    // This is the screen's own list, not a copy. After a sort or a sale, at(i) is the item that
    // now stands in cell(i), so a pointer needed later has to be taken before.
    const ember::Vector<Item*>& items() const { return screen->rewards->rewardItems(); }
    // On the 960 x 640 screen cell(0) is (326, 440) and cell(6), the first of the second row, is
    // (326, 378).
    Vec2 cell(int index) const { return rewardCell(index, screen->visibleSize); }

    std::vector<std::int32_t> itemIds() const
    {
        std::vector<std::int32_t> ids;
        for (const Item* item : items()) ids.push_back(item->itemId);
        return ids;
    }

    ResultScene* screen = nullptr;
};

TEST_F(ResultInventoryPanelTest, ThePanelsButtonsAndLabelsStandAsLaidOut)
{
    const float w = screen->visibleSize.width;
    const float h = screen->visibleSize.height;
    ASSERT_NE(screen->inventoryMenu, nullptr);
    EXPECT_EQ(screen->inventoryMenu->getPosition(), Vec2(w / 2 - 180, h - 573));
    EXPECT_EQ(screen->inventoryMenu->getLocalZOrder(), 12);
    struct Placed
    {
        const char* what;
        ember::Node* node;
        Vec2 position;
    };
    // These places are relative to the inventory menu. With the menu at (300, 67) on a 960 x 640
    // screen, the trash button stands at (328, 113).
    const Placed buttons[] = {
        {"trash", screen->trashButton, Vec2(28, 46)},
        {"pick mode", screen->selectToggle, Vec2(118, 52)},
        {"all", screen->allButton, Vec2(216, 52)},
        {"sort", screen->sortButton, Vec2(314, 52)},
    };
    for (const Placed& button : buttons) {
        SCOPED_TRACE(button.what);
        EXPECT_EQ(button.node->getParent(), screen->inventoryMenu);
        EXPECT_EQ(button.node->getPosition(), button.position);
    }
    // Each state of the pick toggle: the small button with its check box
    // and its caption at its origin.
    ASSERT_EQ(screen->selectToggle->getSubItems().size(), 2u);
    // Index 0 is the state shown outside pick mode, index 1 the one shown in it. Both are checked,
    // since a state that is not showing could be out of place unnoticed.
    for (ember::MenuItem* state : screen->selectToggle->getSubItems()) {
        std::size_t atOrigin = 0;
        for (ember::Node* child : state->getChildren()) {
            if (child->getAnchorPoint() == Vec2::ZERO && child->getPosition() == Vec2::ZERO) ++atOrigin;
        }
        EXPECT_EQ(atOrigin, 4u) << "two images of the button, the check box and the caption";
    }

    // The info panel's texts: name, requirements, bonuses and price.
    struct Text
    {
        const char* what;
        ember::Node* label;
        Vec2 anchor, position;
        ember::Color3B colour;
    };
    // Name and requirements share the point (14, 190). The name is anchored at its bottom and the
    // requirements at their top, so one stands above that height and the other runs down from it.
    const Text texts[] = {
        {"name", screen->itemNameLabel, Vec2(0, 0), Vec2(14, 190), ember::Color3B::WHITE},
        {"info", screen->itemInfoLabel, Vec2(0, 1), Vec2(14, 190), ember::Color3B(160, 241, 131)},
        {"bonuses", screen->itemStatLabel, Vec2(0, 1), Vec2(14, 104), ember::Color3B(133, 225, 255)},
        {"price", screen->itemPriceLabel, Vec2(0, 0), Vec2(14, 8), ember::Color3B(255, 180, 0)},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.what);
        EXPECT_EQ(text.label->getParent(), screen->itemInfoPanel);
        EXPECT_EQ(text.label->getLocalZOrder(), 2);
        EXPECT_EQ(text.label->getAnchorPoint(), text.anchor);
        EXPECT_EQ(text.label->getPosition(), text.position);
        EXPECT_EQ(text.label->getColor(), text.colour);
    }
    // The bonuses, a line each, in the info panel's own words.
    Item* item = items().at(0);
    item->hp = 100;
    item->attack = 0;
    item->magic = 3;
    item->defence = 5;
    item->magicDefence = 0;
    item->speed = 1;
    item->specialSkill = 0;
    screen->setItemInfo(item);
    EXPECT_EQ(labelText(screen->itemStatLabel), "HP +100\nMag +3\nDef +5%\nSpeed +1\n");

    // The click hint stands over the trash button while an item is picked.
    EXPECT_EQ(screen->clickHint->getPosition(), Vec2(0, -500));
    screen->onSelectAll(nullptr);
    frames(1);
    // The menu's (w / 2 - 180, h - 573) plus the trash button's (28, 46), less 16 in height, gives
    // this point: (328, 97) at 960 x 640.
    EXPECT_EQ(screen->clickHint->getPosition(), Vec2(w / 2 - 152, h - 543));
}

TEST_F(ResultInventoryPanelTest, ATapOnAnIconShowsItsDetailsBesideTheTouch)
{
    Item* seventh = items().at(6);
    ASSERT_EQ(seventh->icon->getPosition(), cell(6));

    // The corner of its hit square, in the second row.
    const Vec2 corner = cell(6) + Vec2(30, 30);
    finger().tap(corner);
    EXPECT_EQ(screen->touchedItem, seventh);
    expectAt(screen->itemInfoPanel->getPosition(), corner + Vec2(-290, 0));
    EXPECT_EQ(labelText(screen->itemNameLabel), seventh->name);
    EXPECT_EQ(labelText(screen->itemInfoLabel), "Req. Lv 1\nCommon\nHead\nAll");
    EXPECT_EQ(labelText(screen->itemPriceLabel), "Sell: " + std::to_string(seventh->getSellPrice()));
    // Outside pick mode a tap shows the details and leaves the selection alone.
    EXPECT_TRUE(screen->selectedItems.empty()) << "pick mode is off";
    EXPECT_EQ(services.calls.back(), "effect sound/se_equip.wav");

    // Just outside it: nothing is touched and the panel goes.
    finger().tap(cell(6) + Vec2(31, 0));
    EXPECT_EQ(screen->touchedItem, nullptr);
    EXPECT_EQ(screen->itemInfoPanel->getPosition(), kPanelHidden);

    // In the top row the panel opens 226 points lower.
    finger().tap(cell(0));
    EXPECT_EQ(screen->touchedItem, items().at(0));
    expectAt(screen->itemInfoPanel->getPosition(), cell(0) + Vec2(-290, -226));
}

TEST_F(ResultInventoryPanelTest, PickModePicksEachTappedIconOnce)
{
    ASSERT_TRUE(tapListed("result.select"));
    EXPECT_EQ(screen->selectMode, kSelectPick);
    EXPECT_EQ(screen->selectToggle->getSelectedIndex(), 1u);

    Item* first = items().at(0);
    finger().tap(cell(0));
    EXPECT_TRUE(screen->isPicked(first));
    EXPECT_EQ(first->selectBox->getOpacity(), 255);
    // A second tap on a picked icon takes the pick back, and a third sets it again. With cell(2)
    // added, the four taps leave two items picked.
    finger().tap(cell(0));
    EXPECT_FALSE(screen->isPicked(first));
    EXPECT_EQ(first->selectBox->getOpacity(), 0);
    finger().tap(cell(0));
    finger().tap(cell(2));
    EXPECT_EQ(screen->selectedItems.size(), 2u);
    // The hint points at the trash button while something is picked.
    frames(1);
    // Taken from the buttons' live positions, so this holds the hint to the trash button even if
    // the menu is moved.
    const Vec2 trash = screen->inventoryMenu->getPosition() + screen->trashButton->getPosition();
    EXPECT_EQ(screen->clickHint->getPosition(), Vec2(trash.x, trash.y - 16));

    // Two fingers never pick.
    intptr_t ids[] = {1, 2};
    float xs[] = {cell(4).x / 2, cell(5).x / 2};
    float ys[] = {(640 - cell(4).y) / 2, (640 - cell(5).y) / 2};
    view->handleTouchesBegin(2, ids, xs, ys);
    view->handleTouchesEnd(2, ids, xs, ys);
    // Both touches landed on icons that were not picked, so the count would have risen to four had
    // they been taken as taps.
    EXPECT_EQ(screen->selectedItems.size(), 2u);

    // The toggle again ends pick mode and drops every pick.
    ASSERT_TRUE(tapListed("result.select"));
    EXPECT_EQ(screen->selectMode, kSelectNone);
    EXPECT_TRUE(screen->selectedItems.empty());
    EXPECT_EQ(first->selectBox->getOpacity(), 0);
    frames(1);
    EXPECT_EQ(screen->clickHint->getPosition(), Vec2(0, -500));
}

TEST_F(ResultInventoryPanelTest, AllPicksEveryItemAndAgainNone)
{
    ASSERT_TRUE(tapListed("result.all"));
    EXPECT_EQ(screen->selectMode, kSelectAll);
    EXPECT_EQ(screen->selectedItems.size(), static_cast<std::size_t>(kPacks));
    // The pick toggle shows its on state in this mode too, although it was not the button pressed.
    EXPECT_EQ(screen->selectToggle->getSelectedIndex(), 1u);
    // A tap in this mode unpicks the item.
    finger().tap(cell(3));
    EXPECT_EQ(screen->selectedItems.size(), static_cast<std::size_t>(kPacks - 1));
    // Six of the seven are picked at this point, and the press still clears them. The button ends
    // its mode; it does not fill up a partial selection.
    ASSERT_TRUE(tapListed("result.all"));
    EXPECT_EQ(screen->selectMode, kSelectNone);
    EXPECT_TRUE(screen->selectedItems.empty());
    for (const Item* item : items()) EXPECT_EQ(item->selectBox->getOpacity(), 0);
}

TEST_F(ResultInventoryPanelTest, SortOrdersTheItemsByIdAndLaysThemOutAgain)
{
    // The order of the draws, checked first so that the sort has something to change.
    EXPECT_EQ(itemIds(), (std::vector<std::int32_t>{kHoodId, kRobeId, kHoodId, kRobeId, kHoodId, kRobeId, kHoodId}));
    ASSERT_TRUE(tapListed("result.sort"));
    EXPECT_EQ(itemIds(), (std::vector<std::int32_t>{kHoodId, kHoodId, kHoodId, kHoodId, kRobeId, kRobeId, kRobeId}));
    // The list changes at once, but the icons are given ten frames to arrive in their cells.
    frames(10);
    for (int i = 0; i < kPacks; ++i) {
        // Icon and shadow are separate nodes. Both have to follow the item, or the shadow would
        // stay behind at the old cell.
        EXPECT_EQ(items().at(i)->icon->getPosition(), cell(i)) << i;
        EXPECT_EQ(items().at(i)->iconShadow->getPosition(), cell(i)) << i;
        EXPECT_EQ(items().at(i)->iconShadow->getOpacity(), 255) << i;
    }
}

TEST_F(ResultInventoryPanelTest, TheTrashAsksNothingWithNothingPicked)
{
    // The tap itself succeeds: the button is listed and enabled, and just opens no question.
    ASSERT_TRUE(tapListed("result.trash"));
    EXPECT_TRUE(screen->popup.empty());
}

TEST_F(ResultInventoryPanelTest, ASaleAddsTheSumOfThePricesAndTheKeptItemsCloseUp)
{
    ASSERT_TRUE(tapListed("result.select"));
    finger().tap(cell(1));
    finger().tap(cell(2));
    // A robe and a hood. The prices are read before the sale, because afterwards these indices
    // belong to other items.
    const std::int32_t sum = items().at(1)->getSellPrice() + items().at(2)->getSellPrice();
    const double gold = user->getGold();
    // The battle's gold was granted during the reveal, so the sale adds to a sum that already
    // includes it.
    EXPECT_EQ(gold, resulttest::kGoldBefore + resulttest::kClearGold);

    ASSERT_TRUE(tapListed("result.trash"));
    ASSERT_FALSE(screen->popup.empty());
    EXPECT_EQ(screen->popup.get()->getTag(), kSellPopupTag);
    EXPECT_EQ(screen->popup.get()->popLabel->getString(), "Sell for " + std::to_string(sum) + " gold?");
    frames(30);
    // Cleared after the question has opened, so the list compared below holds the sounds of the
    // answer and nothing earlier.
    services.calls.clear();
    ASSERT_TRUE(tapListed("popup.yes"));
    EXPECT_EQ(user->getGold(), gold + sum);
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"effect sound/se_click1.wav", "effect sound/se_ring.wav"}));
    EXPECT_EQ(screen->selectMode, kSelectNone);
    EXPECT_EQ(screen->selectToggle->getSelectedIndex(), 0u);
    EXPECT_TRUE(screen->selectedItems.empty());
    // The handle is empty as soon as the answer is given, while the question's node is still on
    // its way out.
    EXPECT_TRUE(screen->popup.empty());

    // The five kept items close the gaps in their old order.
    EXPECT_EQ(itemIds(), (std::vector<std::int32_t>{kHoodId, kRobeId, kHoodId, kRobeId, kHoodId}));
    frames(10);
    for (int i = 0; i < kPacks - 2; ++i) EXPECT_EQ(items().at(i)->icon->getPosition(), cell(i)) << i;
    // The question slides out.
    frames(30);
    // listed() answers with an empty name for a button that is not there.
    EXPECT_EQ(listed("popup.yes").name, "");

    // Only the kept items join the inventory.
    EXPECT_EQ(leaveBy("result.worldmap"), "Loading Scene");
    const SaveSlot disk = slotOnDisk();
    EXPECT_EQ(disk.gold, gold + sum);
    ASSERT_EQ(disk.inventory.size(), resulttest::kStartingItems + 5);
    // The kept items follow the starting ones in screen order, so the second of them is a robe.
    EXPECT_EQ(disk.inventory[resulttest::kStartingItems + 1].itemId, kRobeId);
}

TEST_F(ResultInventoryPanelTest, KeepingSellsNothingAndDropsEveryPick)
{
    ASSERT_TRUE(tapListed("result.all"));
    const double gold = user->getGold();
    ASSERT_TRUE(tapListed("result.trash"));
    frames(30);
    // Declining also ends the selection: mode, toggle, picks and boxes all go back, as after a
    // sale.
    ASSERT_TRUE(tapListed("popup.no"));
    EXPECT_EQ(user->getGold(), gold);
    EXPECT_EQ(items().size(), static_cast<std::size_t>(kPacks));
    EXPECT_TRUE(screen->selectedItems.empty());
    EXPECT_EQ(screen->selectMode, kSelectNone);
    EXPECT_EQ(screen->selectToggle->getSelectedIndex(), 0u);
    for (const Item* item : items()) EXPECT_EQ(item->selectBox->getOpacity(), 0);
}

// Before the reveal ends the panel's buttons and the icons do nothing.
class ResultPanelDuringTheRevealTest : public resulttest::ResultScreenTest
{
};

TEST_F(ResultPanelDuringTheRevealTest, ThePanelWaitsForTheEndOfTheReveal)
{
    draw = resulttest::hoodsAndRobes();
    endCampaignBattle(3);
    ResultScene* screen = openResult();
    ASSERT_NE(screen, nullptr);
    finger().tap(Vec2(100, 300));
    // Stops in the step in which the buttons slide in. The items are already out, which makes it
    // the latest moment at which the panel must still refuse input.
    framesUntil([&] { return screen->step == kResultButtonsIn; }, 200);
    ASSERT_EQ(screen->step, kResultButtonsIn);
    // The reveal's own sounds are dropped here, so the empty list at the end shows that the
    // refused taps are silent as well.
    services.calls.clear();
    for (const char* button : {"result.select", "result.all", "result.sort", "result.trash"}) {
        // The buttons are listed and can be tapped; it is their action that is held back.
        EXPECT_TRUE(tapListed(button)) << button;
    }
    finger().tap(rewardCell(0, screen->visibleSize));
    EXPECT_EQ(screen->selectMode, kSelectNone);
    EXPECT_EQ(screen->selectToggle->getSelectedIndex(), 0u);
    EXPECT_TRUE(screen->selectedItems.empty());
    EXPECT_EQ(screen->touchedItem, nullptr);
    EXPECT_TRUE(services.calls.empty());
}

} // namespace
