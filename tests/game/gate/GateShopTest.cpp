// Touch scripts of the gate's panels on a headless view: the item shop's
// shelves, the consumable slots filled and sold back from, the macro shop's
// pages and the hire board, each checking the gold, the slots, the
// inventory, the owned codes, the roster and the slot file, and the prices
// drawn as bare numbers.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "GateTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/ItemShopStock.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/Item.h"
#include "game/model/MacroNames.h"
#include "game/model/Unit.h"
#include "game/ui/BattleText.h"
#include "game/ui/ConsumableSlotRow.h"
#include "game/ui/GoldDisplay.h"

namespace {

using gatetest::GateTest;
using ember::Vec2;

// The shelves of a 960 x 640 screen: column c's equipment at (117 + 105 c,
// 460), its consumable at (117 + 105 c, 260).
Vec2 equipmentAt(int column)
{
    // Column 3, for example, is at x = 117 + 315 = 432.
    return Vec2(117.0f + 105.0f * static_cast<float>(column), 460.0f);
}
Vec2 consumableAt(int column)
{
    return Vec2(117.0f + 105.0f * static_cast<float>(column), 260.0f);
}

using Slots = std::array<std::pair<std::int32_t, std::int32_t>, kQuickSlotCount>;

// A price is its number alone, as the panels' design draws it: no small
// picture (a coin) stands left of it on its line.
void expectPriceAlone(const ember::Node* price)
{
    const ember::Node* parent = price->getParent();
    // An ASSERT in a helper returns from the helper alone, which is enough here to keep the null
    // parent from being used below. The calling test runs on with the failure noted.
    ASSERT_NE(parent, nullptr);
    const ember::Rect priceBox = price->getBoundingBox();
    for (const ember::Node* sibling : parent->getChildren()) {
        if (sibling == price || !dynamic_cast<const ember::Sprite*>(sibling)) continue;
        const ember::Rect box = sibling->getBoundingBox();
        // The test line is the middle of the price's height. A picture counts as standing on it
        // when its box spans that height, even if the two boxes have different sizes.
        const float line = (priceBox.getMinY() + priceBox.getMaxY()) / 2.0f;
        const bool onItsLine = box.getMinY() <= line && box.getMaxY() >= line;
        // The slack of one point makes a picture that touches or barely overlaps the number's left
        // edge count as standing before it.
        const bool beforeIt = box.getMaxX() <= priceBox.getMinX() + 1.0f;
        // A picture at least half as wide as the parent is taken for a background and allowed,
        // since a panel's own backing may also reach left of the number.
        EXPECT_FALSE(onItsLine && beforeIt && box.size.width < parent->getContentSize().width / 2)
            << labelText(price) << ": a picture of " << box.size.width << " at " << box.getMinX();
    }
}

class GateShopTest : public GateTest
{
protected:
    // Set the gold, the slots and the rolled stock before calling this, since the gate and shop
    // read them as they open. A failed ASSERT leaves only this helper, so the test that called it
    // goes on.
    void openItemShop()
    {
        openGate();
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(tapButton("gate.itemshop"));
        settle();
        ASSERT_EQ(gate->mode, kGateItemShop);
    }

    // The pairs are copied into one array, so a test can compare all slots, ids and counts
    // together, with a single equality.
    Slots slots() const
    {
        Slots pairs;
        for (int i = 0; i < kQuickSlotCount; ++i) pairs[i] = {user->quickSlotItem[i], user->quickSlotCount[i]};
        return pairs;
    }

    // This writes the user's data alone. With a gate already open, the slot buttons keep their old
    // counts until refreshConsumableSlots is called.
    void setSlots(const Slots& pairs)
    {
        for (int i = 0; i < kQuickSlotCount; ++i) {
            user->quickSlotItem[i] = pairs[i].first;
            user->quickSlotCount[i] = pairs[i].second;
        }
    }

    // What slot button t shows: its count, or "" while it is empty.
    std::string slotButton(int tag) const
    {
        // Button tags count from 1 while the slots count from 0, so tag 1 shows slots()[0]. A
        // missing button or label also reads as "", so an empty answer alone does not prove that
        // the button exists.
        auto* button = dynamic_cast<ember::MenuItem*>(gate->slotMenu->getChildByTag(tag));
        ember::Node* count = button ? button->getChildByTag(kSlotCountTag) : nullptr;
        if (!count || count->getOpacity() == 0) return "";
        return labelText(count);
    }

    // These are the raw bytes on disk, good for telling whether the file was written anew. To
    // check what it holds, tests decode it or use slotOnDisk().
    std::string slotFile() const { return fileBytes(slotPath()); }
};

TEST_F(GateShopTest, TheShelvesHoldTheStagesStockAndTheConsumables)
{
    // The gate opens on stage index 0 here, so the roll is put there, and before the shop is built
    // from it.
    game()->shopItemSet[0] = 6;
    game()->shopItemLevel[0] = 3;
    openItemShop();
    ItemShopLayer* shop = gate->itemShop;
    // Group 6's column 6 is the axe of the tables; the other ids are not in
    // them and leave their places empty.
    std::vector<Item*> equipment;
    std::vector<Item*> consumables;
    // Splitting by type keeps the order of the shop's list, so the consumables below can be
    // indexed by their column.
    for (Item* item : shop->items) (item->type == kItemConsumable ? consumables : equipment).push_back(item);
    // This has to be an ASSERT, because front() on an empty list would be undefined.
    ASSERT_EQ(equipment.size(), 1u);
    Item* axe = equipment.front();
    EXPECT_EQ(axe->itemId % 1000, 6);
    EXPECT_EQ(axe->level, 3);
    EXPECT_EQ(axe->icon->getPosition(), equipmentAt(6));
    // The icon's tag is what a tap selects by: equipment has 0 to 7, its column, and consumables
    // have 8 to 15, their column plus kShopColumns.
    EXPECT_EQ(axe->icon->getTag(), 6);
    // Columns 0 to 5 put in only their consumables here, six items, so the axe of column 6 follows
    // at index 6.
    EXPECT_EQ(shop->items.getIndex(axe), 6) << "each column's equipment before its consumable";
    // Every offer's type badge rides on its shadow, drawn behind its
    // picture (whose corner leaves it room).
    for (Item* item : shop->items) {
        EXPECT_EQ(item->typeIcon->getParent(), item->iconShadow) << item->itemId;
        EXPECT_LT(item->iconShadow->getLocalZOrder(), item->icon->getLocalZOrder()) << item->itemId;
    }
    ASSERT_EQ(consumables.size(), 8u);
    for (int column = 0; column < kShopColumns; ++column) {
        Item* consumable = consumables[static_cast<std::size_t>(column)];
        // The division pairs the columns: column 5 gives 5001 + 2 = 5003 and, being odd, a pack of
        // ten.
        EXPECT_EQ(consumable->itemId, 5001 + column / 2);
        EXPECT_EQ(consumable->count, column % 2 ? 10 : 1);
        EXPECT_EQ(consumable->icon->getPosition(), consumableAt(column));
        EXPECT_EQ(consumable->icon->getTag(), column + kShopColumns);
        // A pack says so on its icon: "x10" centred at (44, 12).
        std::vector<const ember::Node*> packLabels;
        // The label is searched for by its text among all the icon's children, so the check
        // depends on neither a tag nor the order in which they were added.
        for (const ember::Node* child : consumable->icon->getChildren())
            if (labelText(child) == "x10") packLabels.push_back(child);
        ASSERT_EQ(packLabels.size(), column % 2 ? 1u : 0u) << column;
        if (packLabels.empty()) continue;
        EXPECT_EQ(packLabels[0]->getPosition(), Vec2(44.0f, 12.0f));
        EXPECT_EQ(packLabels[0]->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
}

TEST_F(GateShopTest, TheEndlessRegionSellsTheLastStagesRoll)
{
    // Every stage of the endless region is stage index 85: its shop group
    // and item level, as rolled.
    game()->currentMapIndex = 15;
    game()->shopItemSet[85] = 2;
    game()->shopItemLevel[85] = 2;
    openItemShop();
    EXPECT_EQ(gate->itemShop->stageIndex, 85);
    // Ids missing from the tables leave gaps, so the loop could pass without having checked a
    // single piece. The count proves that at least one was on the shelf.
    int equipment = 0;
    for (Item* item : gate->itemShop->items) {
        if (item->type == kItemConsumable) continue;
        ++equipment;
        EXPECT_EQ(item->itemId / 10000, 3) << "group 2: 30001 to 30008";
        EXPECT_EQ(item->level, 2) << item->itemId;
    }
    EXPECT_GT(equipment, 0);
}

TEST_F(GateShopTest, ATapSelectsTheOfferAndOpensItsInfoBox)
{
    openItemShop();
    ItemShopLayer* shop = gate->itemShop;
    // Nothing is selected when the shop opens, so there is nothing to buy yet.
    EXPECT_FALSE(canTap("gate.buy"));
    // Disabled, the buy button is dark and its caption darker.
    EXPECT_EQ(gate->buyButton->getColor(), ember::Color3B(50, 50, 50));
    EXPECT_EQ(gate->buyLabel->getColor(), ember::Color3B(100, 100, 100));

    // The bow (column 1): the box opens right of it, 100 below the middle.
    tapAt(equipmentAt(1));
    EXPECT_EQ(shop->selectedTag, 1);
    EXPECT_EQ(shop->buyButton->getPosition(), equipmentAt(1));
    // The box stands 80 right of the column's x, 117 + 105 = 222, and 100 below 320, the middle of
    // the screen's height.
    EXPECT_EQ(shop->equipBox->getPosition(), Vec2(222 + 80, 320 - 100));
    // A box not in use is parked far off the screen, so its position tells which of the two is
    // open.
    EXPECT_EQ(shop->consumableBox->getPosition(), Vec2(-900, -900));
    // Ids count columns from 1, so column 1 ends in 2.
    EXPECT_EQ(shop->selectedItem->itemId % 1000, 2);
    EXPECT_EQ(labelText(shop->equipName), shop->selectedItem->name);
    EXPECT_EQ(labelText(shop->equipPrice), "Price: " + std::to_string(shop->selectedItem->getBuyPrice()));
    EXPECT_EQ(labelText(shop->equipStats), "Att +40\n");
    EXPECT_TRUE(canTap("gate.buy"));
    // Selecting enables two ways to buy: the gate's button and the shop's own button, which moves
    // onto the selected offer.
    EXPECT_TRUE(canTap("itemshop.buy"));
    EXPECT_EQ(gate->buyButton->getColor(), ember::Color3B::WHITE);
    EXPECT_EQ(gate->buyLabel->getColor(), ember::Color3B::WHITE);

    // A pack of ten further right: the box left of it, prices x9.
    tapAt(consumableAt(3));
    // Tag 11 is column 3 plus the eight equipment tags.
    EXPECT_EQ(shop->selectedTag, 11);
    EXPECT_EQ(shop->consumableBox->getPosition(), Vec2(432 - 290, 320 - 100));
    EXPECT_EQ(shop->equipBox->getPosition(), Vec2(-900, -900));
    // A single 5002 costs 1000, so the pack of ten costs nine times that.
    EXPECT_EQ(labelText(shop->consumablePrice), "Price: 9000");

    // Where two boxes overlap, the right-hand offer takes the tap.
    tapAt(Vec2(170, 260));
    EXPECT_EQ(shop->selectedTag, 9);
    tapAt(Vec2(150, 260));
    EXPECT_EQ(shop->selectedTag, 8);
    // A tap away from the offers clears the selection. The tag -99 stands for none, since 0 is
    // already the first column's equipment.
    tapAt(Vec2(480, 600));
    EXPECT_EQ(shop->selectedTag, -99);
    EXPECT_EQ(shop->selectedItem, nullptr);
    EXPECT_FALSE(canTap("gate.buy"));
}

TEST_F(GateShopTest, ConsumablesGoToTheirSlotsAtOnceAndSellBack)
{
    // The sum is exactly one pack at 1800 and one single at 200, so both purchases succeed and
    // leave nothing for a third.
    user->gold = 1800 + 200;
    openItemShop();
    const std::string before = slotFile();
    // A pack of 5001 by a second tap on it, a single one by the gate's buy button.
    tapAt(consumableAt(1));
    tapAt(consumableAt(1));
    EXPECT_EQ(user->gold, 200);
    // The gold display counts down to it over a few frames.
    EXPECT_GT(gate->goldDisplay->shownGold(), 200);
    // The user's gold changes at once but the label follows frame by frame, so the text can be
    // compared only after settling.
    settle();
    EXPECT_EQ(labelText(gate->goldDisplay->amountLabel()), "200");
    tapAt(consumableAt(0));
    ASSERT_TRUE(tapButton("gate.buy"));
    EXPECT_EQ(user->gold, 0);
    // The pack and the single piece have the same id and so share one slot: 10 + 1 = 11.
    EXPECT_EQ(slots(), (Slots{{{5001, 11}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(slotButton(1), "11");
    EXPECT_EQ(slotButton(2), "") << "an empty slot hides its count";
    EXPECT_EQ(callsOf("effect sound/equip_potion.wav").size(), 2u);
    EXPECT_NE(slotFile(), before);
    // The cast compares only the part of the user that is saved, which is what the file can hold.
    EXPECT_EQ(gametest::slotOnDisk(), static_cast<const SaveSlot&>(*user)) << "saved with each purchase";

    // Without the gold nothing changes, and a notice says so: it drops in
    // (0.5 s), stays 1 s and leaves (0.5 s).
    tapAt(consumableAt(0));
    ASSERT_TRUE(tapButton("gate.buy"));
    EXPECT_EQ(lastToast(), "Not enough gold");
    EXPECT_EQ(user->gold, 0);
    EXPECT_EQ(slots()[0].second, 11);
    // Frames run at sixty a second. After 60 of them, 1 s, the notice is still in its stay, and
    // after 150 altogether, 2.5 s, its 2 s are over.
    frames(60);
    EXPECT_EQ(lastToast(), "Not enough gold") << "still there after 1 s";
    frames(90);
    EXPECT_EQ(lastToast(), "") << "gone after 2.5 s";

    // Selling one back pays 0.8 of its price; the last one empties the slot.
    ASSERT_TRUE(tapButton("gate.slot.1"));
    // The piece cost 200, and 0.8 of that is 160.
    EXPECT_EQ(user->gold, 160);
    EXPECT_EQ(slotButton(1), "10");
    setSlots({{{5001, 10}, {5003, 1}, {0, 0}, {0, 0}}});
    // The slots were written behind the gate's back, so the row must be redrawn before slot 2 can
    // be tapped.
    gate->refreshConsumableSlots();
    ASSERT_TRUE(tapButton("gate.slot.2"));
    // A sale of 1200 matches a price of 1500 for 5003, paid on top of the 160 from before.
    EXPECT_EQ(user->gold, 160 + 1200);
    EXPECT_EQ(slots(), (Slots{{{5001, 10}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(slotButton(2), "");
    EXPECT_EQ(gametest::slotOnDisk(), static_cast<const SaveSlot&>(*user)) << "saved with each sale";
    // An empty slot is disabled; its callback only redraws the row.
    EXPECT_FALSE(canTap("gate.slot.2"));
    // A disabled button cannot be tapped, so the callback is called directly to show that it
    // neither pays for an empty slot nor takes its count below zero.
    gate->sellConsumable(gate->slotMenu->getChildByTag(2));
    EXPECT_EQ(user->gold, 160 + 1200);
    EXPECT_EQ(slots(), (Slots{{{5001, 10}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(slotButton(2), "");

    // The back button writes the slots with the slot.
    ASSERT_TRUE(tapButton("gate.back"));
    // The file is read and decoded afresh, so these checks rest on what was written and not on the
    // user in memory. The gold is 160 + 1200 = 1360.
    const SaveFileBytes file = readSaveFile(slotPath());
    const SaveSlotDecoding saved = decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr);
    EXPECT_EQ(saved.slot.quickSlotItem, user->quickSlotItem);
    EXPECT_EQ(saved.slot.quickSlotCount, user->quickSlotCount);
    EXPECT_EQ(saved.slot.gold, 1360);
}

TEST_F(GateShopTest, ASlotTakesItsOwnIdUpToItsLimit)
{
    struct Case
    {
        const char* what;
        Slots before;
        int column;
        double gold;
        Slots after;
        double goldAfter;
        const char* notice;
    };
    // The limit is tested before the pack is added: 999 still takes ten and reaches 1009, and from
    // there even one is refused. A slot with the same id is preferred to an earlier empty one, and
    // a full slot does not spill over into an empty one. An empty notice means that none may show.
    const Case cases[] = {
        {"exactly the pack's price", {}, 1, 1800, {{{5001, 10}, {0, 0}, {0, 0}, {0, 0}}}, 0, ""},
        {"one short of it", {}, 1, 1799, {}, 1799, "Not enough gold"},
        {"999 takes a pack", {{{5001, 999}, {0, 0}, {0, 0}, {0, 0}}}, 1, 1800,
         {{{5001, 1009}, {0, 0}, {0, 0}, {0, 0}}}, 0, ""},
        {"1009 takes no more, though a slot is empty", {{{5001, 1009}, {0, 0}, {0, 0}, {0, 0}}}, 0, 1800,
         {{{5001, 1009}, {0, 0}, {0, 0}, {0, 0}}}, 1800, "The slot is full"},
        {"the same id before an empty slot", {{{0, 0}, {5002, 3}, {0, 0}, {0, 0}}}, 2, 1000,
         {{{0, 0}, {5002, 4}, {0, 0}, {0, 0}}}, 0, ""},
        {"no slot of its id and none empty", {{{5001, 1}, {5002, 1}, {5003, 1}, {5002, 4}}}, 6, 1500,
         {{{5001, 1}, {5002, 1}, {5003, 1}, {5002, 4}}}, 1500, "No room left"},
    };
    for (const Case& c : cases) {
        // The slots and gold go in before the gate opens. Each case opens a gate of its own, so no
        // selection is left from the case before, and the single tap below selects without buying.
        setSlots(c.before);
        user->gold = c.gold;
        openItemShop();
        tapAt(consumableAt(c.column));
        ASSERT_TRUE(tapButton("gate.buy")) << c.what;
        EXPECT_EQ(slots(), c.after) << c.what;
        EXPECT_EQ(user->gold, c.goldAfter) << c.what;
        EXPECT_EQ(lastToast(), c.notice) << c.what;
        EXPECT_TRUE(question().empty()) << "consumables need no question";
    }
}

TEST_F(GateShopTest, TheMacroShopPagesThroughTheUnownedCodes)
{
    openGate();
    ASSERT_TRUE(tapButton("gate.macroshop"));
    settle();
    MacroShopLayer* shop = gate->macroShop;
    // A new game owns 1101 to 1105: 123 codes, 13 pages.
    EXPECT_EQ(shop->codes.size(), 123u);
    // The 123 codes fill twelve pages of ten, and the last three make the thirteenth.
    EXPECT_EQ(labelText(shop->pageLabel), "1 / 13");
    EXPECT_EQ(shop->rowCodes[0], 1106);
    EXPECT_EQ(labelText(shop->priceLabels[2]), "2000") << "1108";
    for (ember::Node* price : shop->priceLabels) expectPriceAlone(price);
    // Each row names its code as the code's name has it, line breaks kept.
    for (int row = 0; row < kMacroShopRows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row);
        EXPECT_EQ(labelText(shop->nameLabels[at]), getMacroName(shop->rowCodes[at])) << row;
    }
    // Left from page 1 wraps round to the last page.
    ASSERT_TRUE(tapButton("macroshop.left"));
    EXPECT_EQ(labelText(shop->pageLabel), "13 / 13");
    // Page 13 starts after 120 codes, so it holds the last three of the list, beginning with 1702.
    EXPECT_EQ(shop->rowCodes[0], 1702);
    // The rows are reused from page to page, so those without a code have to be disabled, or they
    // would still offer the codes of the page before.
    for (int row = 3; row < kMacroShopRows; ++row) {
        EXPECT_FALSE(canTap("macroshop.row." + std::to_string(row))) << "the last page has three";
    }
    ASSERT_TRUE(tapButton("macroshop.right"));
    // Right from the last page wraps back to 1, so the next tap shows page 2, which starts with
    // the eleventh unowned code.
    EXPECT_EQ(labelText(shop->pageLabel), "1 / 13");
    ASSERT_TRUE(tapButton("macroshop.right"));
    EXPECT_EQ(shop->rowCodes[0], 1204);
}

TEST_F(GateShopTest, AShortListHasNoPageButtonsAndAnEmptyOneSaysSo)
{
    const std::vector<std::int32_t> all = game()->conditionCodes;
    struct Case
    {
        std::size_t offered;
        bool pageButtons;
        const char* label;
    };
    for (const Case& c : {Case{11, true, "1 / 2"}, Case{10, false, "1 / 1"}, Case{0, false, "1 / 0"}}) {
        // The user owns all codes but the last few, as many as the case wants offered. With 0
        // offered the whole list is owned.
        user->ownedMacroCodes.assign(all.begin(), all.end() - static_cast<std::ptrdiff_t>(c.offered));
        openGate();
        ASSERT_TRUE(tapButton("gate.macroshop"));
        settle();
        // Ten codes fit on one page, so the page buttons are there for 11 and absent for 10.
        EXPECT_EQ(canTap("macroshop.left"), c.pageButtons) << c.offered;
        // With nothing offered the label reads page 1 of 0.
        EXPECT_TRUE(gate->macroShop->pageLabel->isVisible());
        EXPECT_EQ(labelText(gate->macroShop->pageLabel), c.label);
        EXPECT_EQ(gate->macroShop->noCodesNotice != nullptr, c.offered == 0);
        EXPECT_EQ(canTap("macroshop.row.0"), c.offered > 0);
        if (c.pageButtons) {
            ASSERT_TRUE(tapButton("macroshop.right"));
            // The eleventh code stands alone on page 2, so row 0 can be tapped and row 1 cannot.
            // With two pages, another step right wraps to the first.
            EXPECT_EQ(labelText(gate->macroShop->pageLabel), "2 / 2");
            EXPECT_TRUE(canTap("macroshop.row.0"));
            EXPECT_FALSE(canTap("macroshop.row.1"));
            ASSERT_TRUE(tapButton("macroshop.right"));
            EXPECT_EQ(labelText(gate->macroShop->pageLabel), "1 / 2");
        }
    }
    // This reads the gate left open by the last case, the one with nothing offered. That case has
    // to stay last, since with codes on offer the notice is null.
    EXPECT_EQ(labelText(gate->macroShop->noCodesNotice), "Every code is learned");
    // Its line stands centred on the screen.
    EXPECT_EQ(gate->macroShop->noCodesNotice->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(gate->macroShop->noCodesNotice->getPosition().x, 480.0f);
}

TEST_F(GateShopTest, TheHireBoardDrawsItsCandidatesFromTheRandomSource)
{
    // Region 4: each candidate's one-in-three chance of class 6, its class,
    // its name and its speech line.
    game()->currentMapIndex = 4;
    // Each candidate takes four answers. The first begins with 0, a hit, so its class is drawn
    // from 1..6. The other two begin with 1 and 2, misses, and draw their class from 1..5.
    std::deque<int> answers = {0, 6, 7, 3, 1, 5, 200, 50, 2, 1, 1, 1};
    std::vector<std::string> ranges;
    HireUnitLayer* board = HireUnitLayer::create([&](int low, int high) {
        ranges.push_back(std::to_string(low) + ".." + std::to_string(high));
        // An extra draw gets the lowest value, since front() on an empty deque is undefined. The
        // comparison of all ranges below still catches it.
        const int answer = answers.empty() ? low : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    });
    ASSERT_NE(board, nullptr);
    // An empty deque shows that all twelve answers were used. Together with the list of ranges it
    // fixes both the number and the order of the draws.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ranges, (std::vector<std::string>{"0..2", "1..6", "1..200", "1..50", "0..2", "1..5", "1..200",
                                                "1..50", "0..2", "1..5", "1..200", "1..50"}));
    ASSERT_EQ(board->candidates.size(), 3u);
    EXPECT_EQ(board->candidates.at(0)->classId, 6);
    EXPECT_EQ(board->candidates.at(1)->classId, 5);
    EXPECT_EQ(board->candidates.at(2)->classId, 1);
    // The name's text id is 40000 plus the draw, 7, and the speech line's is 32000 plus 50. The
    // error texts carry the id, which makes the drawn numbers visible here.
    EXPECT_EQ(board->candidates.at(0)->name, "error: 40007");
    EXPECT_EQ(labelText(board->speechLabels[1]), "error: 32050");
    // The soldier costs 10: 1240 to hire.
    EXPECT_EQ(labelText(board->costLabels[2]), "1240");
    for (ember::Node* cost : board->costLabels) {
        expectPriceAlone(cost);
        EXPECT_EQ(cost->getPosition(), Vec2(233.0f, 28.0f));
        // Anchored at its right edge, the number keeps that edge at x = 233 and grows to the left
        // with more digits.
        EXPECT_EQ(cost->getAnchorPoint(), Vec2(1.0f, 0.5f));
    }
    EXPECT_EQ(labelText(board->classLabels[2]), board->candidates.at(2)->className);
    for (int slot = 0; slot < kHireCandidates; ++slot) {
        // The places depend on the slot alone: slot 2 stands at 180 + 600 = 780.
        EXPECT_EQ(board->candidates.at(static_cast<std::size_t>(slot))->getPosition(),
                  Vec2(180.0f + 300.0f * static_cast<float>(slot), 240.0f));
    }
}

TEST_F(GateShopTest, ATapSelectsACandidateAndTheGapsClearIt)
{
    openGate();
    ASSERT_TRUE(tapButton("gate.hire"));
    settle();
    HireUnitLayer* board = gate->hirePanel;
    ASSERT_EQ(board->candidates.size(), 3u);
    EXPECT_FALSE(canTap("gate.hireunit"));
    // Candidates stand at (180, 240), (480, 240) and (780, 240).
    tapAt(Vec2(480, 300));
    // Candidate and selection are compared as pointers, so the board must select the very unit it
    // shows, not a copy of it.
    EXPECT_EQ(board->selected, board->candidates.at(1));
    EXPECT_EQ(board->cursor->getPosition(), Vec2(477, 280));
    EXPECT_EQ(board->glow->getPosition(), Vec2(477, 322));
    EXPECT_TRUE(canTap("gate.hireunit"));
    // 330 is halfway between the candidates at 180 and 480, out of reach of both.
    tapAt(Vec2(330, 240));
    EXPECT_EQ(board->selected, nullptr) << "the gap between two candidates";
    // With nothing selected the cursor is parked off the screen, where no tap can reach it.
    EXPECT_EQ(board->cursor->getPosition(), Vec2(-500, -500));
    EXPECT_FALSE(canTap("gate.hireunit"));
    // 110 below the candidate's position still counts as a tap on it.
    tapAt(Vec2(780, 130));
    EXPECT_EQ(board->selected, board->candidates.at(2));
    // Changing the mode drops the selection.
    pressBack();
    // The panel is still read after the gate has left its mode, so the gate has to keep it and not
    // remove it on the way back to the hub.
    EXPECT_EQ(board->selected, nullptr);
}

TEST_F(GateShopTest, EquipmentIsBoughtAfterAQuestionAndSaved)
{
    openItemShop();
    ItemShopLayer* shop = gate->itemShop;
    tapAt(equipmentAt(1));
    // The pointer is used again after the purchase, which works because equipment stays on the
    // shelf when it is sold.
    Item* bow = shop->selectedItem;
    ASSERT_NE(bow, nullptr);
    const std::int32_t price = bow->getBuyPrice();
    const std::size_t items = user->inventory.size();
    const std::string asked = "Buy " + bow->name + " for " + std::to_string(price) + "?";

    // Unlike a potion, equipment is not bought at once: the button opens a question, and the
    // popup's tag tells the gate which purchase the answer belongs to.
    ASSERT_TRUE(tapButton("gate.buy"));
    EXPECT_EQ(question(), asked);
    EXPECT_EQ(gate->popup.get()->getTag(), kConfirmEquipment);
    answer(false);
    EXPECT_EQ(user->inventory.size(), items);
    // Declining must leave both the inventory and the gate's starting gold of 100000 as they were.
    EXPECT_EQ(user->gold, 100000);

    // Clearing the record here leaves out the sounds of the declined attempt, so the list below
    // belongs to this purchase alone.
    services.calls.clear();
    ASSERT_TRUE(tapButton("gate.buy"));
    answer(true);
    EXPECT_EQ(user->gold, 100000 - price);
    ASSERT_EQ(user->inventory.size(), items + 1);
    // The new piece goes to the end of the inventory, as the record made from the item on sale.
    EXPECT_EQ(user->inventory.back(), UserData::makeItemRecord(bow));
    // The gate's button and the shop's buy step click each, then the answer.
    EXPECT_EQ(callsOf("effect "), (std::vector<std::string>{"sound/se_click1.wav", "sound/se_click1.wav",
                                                            "sound/se_click1.wav", "sound/equip_weapon.wav"}));
    const SaveFileBytes file = readSaveFile(slotPath());
    EXPECT_EQ(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot.inventory, user->inventory);
    EXPECT_EQ(shop->selectedItem, bow) << "still on sale and selected";

    // The gold is counted again when the question is answered.
    ASSERT_TRUE(tapButton("gate.buy"));
    // The gold drops while the question is open, one short of the price. A check made only when
    // asking would let the purchase through and take the gold below zero.
    user->gold = price - 1;
    answer(true);
    EXPECT_EQ(lastToast(), "Not enough gold");
    EXPECT_EQ(user->inventory.size(), items + 1);
    EXPECT_EQ(user->gold, price - 1);
}

TEST_F(GateShopTest, AFullInventoryTakesNoMoreEquipment)
{
    for (const std::size_t held : {std::size_t{250}, std::size_t{249}}) {
        // The inventory is filled or cut to size with copies of its first record. With 250 held
        // the purchase is refused before a question is asked, while 249 leaves room for exactly
        // one more.
        user->inventory.resize(held, user->inventory.front());
        openItemShop();
        tapAt(equipmentAt(0));
        ASSERT_TRUE(tapButton("gate.buy"));
        if (held >= 250) {
            EXPECT_EQ(lastToast(), "No room left");
            EXPECT_TRUE(question().empty());
        } else {
            EXPECT_FALSE(question().empty());
            answer(true);
            EXPECT_EQ(user->inventory.size(), 250u);
        }
    }
}

TEST_F(GateShopTest, ABoughtCodeReadsSoldOutAndIsSaved)
{
    // 2500 pays for the code at 2000 and leaves 500, too little for the one at 4000 asked for at
    // the end.
    user->gold = 2500;
    openGate();
    ASSERT_TRUE(tapButton("gate.macroshop"));
    settle();
    MacroShopLayer* shop = gate->macroShop;
    ASSERT_EQ(shop->rowCodes[2], 1108);

    // A second row's question replaces the first.
    ASSERT_TRUE(tapButton("macroshop.row.1"));
    const std::string first = question();
    EXPECT_NE(first.find("for 100?"), std::string::npos) << first;
    // The callback is called directly, so it runs while the first question is still up.
    gate->macroShop->onCodeButton(shop->rows.at(2));
    EXPECT_NE(question(), first);
    EXPECT_NE(question().find("for 2000?"), std::string::npos) << question();
    EXPECT_EQ(gate->popup.get()->getTag(), kConfirmMacroCode);
    // The taps on the rows have been recorded by now, so clearing leaves only the sounds of the
    // answer to compare.
    services.calls.clear();
    answer(true);
    EXPECT_EQ(user->gold, 500);
    // The list must stay sorted after a purchase and hold the new code once, so adding it at the
    // end is not enough.
    EXPECT_TRUE(std::is_sorted(user->ownedMacroCodes.begin(), user->ownedMacroCodes.end()));
    EXPECT_EQ(std::count(user->ownedMacroCodes.begin(), user->ownedMacroCodes.end(), 1108), 1);
    // A sold row keeps its place on the page and is only marked and disabled. The rows around it
    // do not move up, so row 1 still offers its own code.
    EXPECT_EQ(labelText(shop->priceLabels[2]), "Sold Out");
    EXPECT_EQ(shop->nameLabels[2]->getColor(), ember::Color3B(100, 100, 100));
    EXPECT_FALSE(canTap("macroshop.row.2"));
    EXPECT_TRUE(canTap("macroshop.row.1"));
    EXPECT_EQ(labelText(shop->priceLabels[1]), "100");
    EXPECT_EQ(callsOf("effect "), (std::vector<std::string>{"sound/se_click1.wav", "sound/se_ring.wav"}));
    const SaveFileBytes file = readSaveFile(slotPath());
    EXPECT_EQ(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot.ownedMacroCodes,
              user->ownedMacroCodes);

    // 1109 costs 4000: refused.
    ASSERT_TRUE(tapButton("macroshop.row.3"));
    answer(true);
    EXPECT_EQ(lastToast(), "Not enough gold");
    // The notice's box at the opacity of its design (its picture keeps the
    // words readable over the panel: NoticeContrastTest).
    int notices = 0;
    for (ember::Node* child : gate->getChildren()) {
        // The gate's children are of many kinds, and the cast yields null for those that are not
        // pop-ups.
        auto* notice = dynamic_cast<PopupLayer*>(child);
        // The toast: the one pop-up without a dim background.
        if (notice && !notice->popLayerBG && notice->popBG) {
            EXPECT_EQ(notice->popBG->getDisplayedOpacity(), 220);
            ++notices;
        }
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(user->gold, 500);
    EXPECT_EQ(std::count(user->ownedMacroCodes.begin(), user->ownedMacroCodes.end(), 1109), 0);
}

TEST_F(GateShopTest, AHiredCandidateJoinsTheRosterAndLeavesTheBoard)
{
    openGate();
    ASSERT_TRUE(tapButton("gate.hire"));
    settle();
    HireUnitLayer* board = gate->hirePanel;
    tapAt(Vec2(180, 240));
    Unit* candidate = board->selected;
    ASSERT_NE(candidate, nullptr);
    // Cost, class and names are copied before the answer, because hiring takes the candidate off
    // the board and its pointer should not be relied on afterwards.
    const std::int32_t cost = 124 * candidate->cost;
    const std::int32_t classId = candidate->classId;
    const std::string name = candidate->name;
    const std::string className = candidate->className;
    const std::size_t roster = user->roster.size();

    // The cursor asks as the hire button does.
    ASSERT_TRUE(tapButton("hire.cursor"));
    EXPECT_EQ(question(), "Hire " + name + " for " + std::to_string(cost) + "?");
    EXPECT_EQ(gate->popup.get()->getTag(), kConfirmHire);
    // Cleared just before the answer, so the unlock checked below can come only from the hire
    // itself.
    services.calls.clear();
    answer(true);
    ASSERT_EQ(user->roster.size(), roster + 1);
    EXPECT_EQ(user->roster.back().classId, classId);
    EXPECT_EQ(user->roster.back().name, name);
    EXPECT_EQ(user->roster.back().level, 1);
    EXPECT_EQ(user->gold, 100000 - cost);
    EXPECT_EQ(lastToast(), "The " + className + " " + name + " joins");
    EXPECT_EQ(callsOf("unlock "), (std::vector<std::string>{"firstHireUnit"}));
    // The hired candidate is not replaced: the board goes from three to two, and the selection and
    // the speech bubble go with it.
    EXPECT_EQ(board->candidates.size(), 2u);
    EXPECT_EQ(board->selected, nullptr);
    EXPECT_FALSE(board->infoBubbles[0]->isVisible());
    EXPECT_FALSE(canTap("gate.hireunit"));
    const SaveFileBytes file = readSaveFile(slotPath());
    EXPECT_EQ(decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot.roster.size(), roster + 1);

    // Its empty board takes no tap.
    tapAt(Vec2(180, 240));
    EXPECT_EQ(board->selected, nullptr);
}

// A purchase whose save fails is undone: no gold, no goods, a notice, and
// the same question answered once the disk takes writes charges once.
TEST_F(GateShopTest, APurchaseThatCannotBeSavedIsUndoneAndCanBeMadeAgain)
{
    struct Case
    {
        const char* what;
        const char* panel;
        // Opens the question; the price asked.
        std::function<double()> ask;
    };
    const Case cases[] = {
        {"equipment", "gate.itemshop",
         [this] {
             // This runs twice in a case, and the offer stays selected after the undone purchase.
             // A second tap on it would already act as a purchase, so it is tapped only while
             // nothing is selected.
             if (!gate->itemShop->selectedItem) tapAt(equipmentAt(1));
             EXPECT_TRUE(tapButton("gate.buy"));
             return static_cast<double>(gate->itemShop->selectedItem->getBuyPrice());
         }},
        {"macro code", "gate.macroshop",
         [this] {
             EXPECT_TRUE(tapButton("macroshop.row.2"));
             return 2000.0;
         }},
        {"hire", "gate.hire",
         [this] {
             if (!gate->hirePanel->selected) tapAt(Vec2(180, 240));
             const Unit* candidate = gate->hirePanel->selected;
             EXPECT_NE(candidate, nullptr);
             EXPECT_TRUE(tapButton("hire.cursor"));
             // An EXPECT does not stop the lambda, so a missing candidate gives a price of 0 here
             // and is not dereferenced.
             return candidate ? 124.0 * candidate->cost : 0.0;
         }},
    };
    gametest::SaveWriteBlock writes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user->gold = 100000;
        openGate();
        ASSERT_TRUE(tapButton(c.panel));
        settle();
        // Saving first makes the file equal to the user in memory, so the later comparison with
        // the file can show that the failed write left it alone.
        ASSERT_TRUE(user->save(kSaveKindSlot));

        writes.block(slotPath());
        c.ask();
        // The copy is taken after the question is open and before it is answered, so any
        // difference found later comes from the answer.
        const SaveSlot before = *user;
        services.calls.clear();
        answer(true);
        EXPECT_EQ(static_cast<const SaveSlot&>(*user), before);
        EXPECT_EQ(lastToast(), "Not saved; try again");
        // An undone hire must not count for the unlock either, so that may be reported only once
        // the save has worked.
        EXPECT_TRUE(callsOf("unlock ").empty());
        writes.unblock();
        // The blocked write must leave the earlier file whole, still holding the state from before
        // the purchase.
        EXPECT_EQ(gametest::slotOnDisk(), before);

        // Made again with the disk free, the purchase costs its price once. Anything left over
        // from the failed attempt would show in the gold or in the file.
        const double price = c.ask();
        answer(true);
        EXPECT_EQ(user->getGold(), before.gold - price);
        EXPECT_EQ(gametest::slotOnDisk(), static_cast<const SaveSlot&>(*user));
    }
}

// A potion bought or sold back whose save fails is undone like any
// purchase: the slots and the gold as they were, on screen too, and a
// notice; done again once the disk takes writes, it counts once.
TEST_F(GateShopTest, APotionBoughtOrSoldThatCannotBeSavedIsUndone)
{
    struct Case
    {
        const char* what;
        Slots before;
        std::function<void()> act;
        Slots after;
        double goldAfter;
    };
    // All cases start with 2600 gold. A single 5001 costs 200, a pack 1800, and selling one back
    // pays 160. Each action is run twice, first with writes blocked and then with them free.
    const Case cases[] = {
        {"one bought", {}, [this] { tapAt(consumableAt(0)); EXPECT_TRUE(tapButton("gate.buy")); },
         {{{5001, 1}, {0, 0}, {0, 0}, {0, 0}}}, 2600 - 200},
        {"a pack bought", {{{5001, 2}, {0, 0}, {0, 0}, {0, 0}}},
         [this] { tapAt(consumableAt(1)); tapAt(consumableAt(1)); },
         {{{5001, 12}, {0, 0}, {0, 0}, {0, 0}}}, 2600 - 1800},
        {"one sold back", {{{5001, 1}, {0, 0}, {0, 0}, {0, 0}}}, [this] { EXPECT_TRUE(tapButton("gate.slot.1")); },
         {}, 2600 + 160},
    };
    gametest::SaveWriteBlock writes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slots and gold are set before the shop opens, so the row shows them from the start
        // and slot 1 can be sold from.
        setSlots(c.before);
        user->gold = 2600;
        openItemShop();
        ASSERT_TRUE(user->save(kSaveKindSlot));
        const SaveSlot before = *user;

        writes.block(slotPath());
        // From here on the calls belong to the blocked attempt, so the potion sound, which goes
        // with a finished purchase, must be absent.
        services.calls.clear();
        c.act();
        // No offer stays selected, so a tap on one does not buy it.
        tapAt(Vec2(480, 600));
        EXPECT_EQ(static_cast<const SaveSlot&>(*user), before);
        EXPECT_EQ(lastToast(), "Not saved; try again");
        EXPECT_TRUE(callsOf("effect sound/equip_potion.wav").empty());
        // The row has to be redrawn when the change is undone: a count of 2 reads "2" again, and
        // an empty slot shows nothing.
        EXPECT_EQ(slotButton(1), c.before[0].second > 0 ? std::to_string(c.before[0].second) : "");
        // The gold display may have started to move, so it is given time to come to rest before
        // its text is read.
        settle();
        EXPECT_EQ(labelText(gate->goldDisplay->amountLabel()), "2600");
        writes.unblock();
        EXPECT_EQ(gametest::slotOnDisk(), before);

        // The selection was cleared above, so the same action again starts with a first tap, and
        // the pack's two taps buy one pack and not two.
        c.act();
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(user->getGold(), c.goldAfter);
        EXPECT_EQ(gametest::slotOnDisk(), static_cast<const SaveSlot&>(*user));
    }
}

TEST_F(GateShopTest, HiringStopsAtFiftyUnitsAndAtTheGold)
{
    struct Case
    {
        const char* what;
        std::size_t roster;
        bool enoughGold;
        const char* notice;
        std::size_t rosterAfter;
    };
    const Case cases[] = {
        {"the 50th unit", 49, true, "joins", 50},
        {"a 51st", 50, true, "No room left", 50},
        {"short of the cost", 10, false, "Not enough gold to hire", 10},
    };
    for (const Case& c : cases) {
        // The roster is cut to four before it is filled up, because the case before may have left
        // 50 and the last case needs only ten.
        user->roster.resize(4);
        while (user->roster.size() < c.roster) user->addUnit(1, "Extra");
        openGate();
        ASSERT_TRUE(tapButton("gate.hire"));
        settle();
        tapAt(Vec2(480, 240));
        ASSERT_NE(gate->hirePanel->selected, nullptr);
        const std::int32_t cost = gate->hirePanel->selectedHireCost();
        ASSERT_GT(cost, 0);
        // The gold is set once the cost is known, as the candidates are drawn anew for each board.
        // It is either exactly enough or one short.
        user->gold = c.enoughGold ? cost : cost - 1;
        ASSERT_TRUE(tapButton("gate.hireunit"));
        // A full roster and missing gold are both found when the question is answered, so the
        // refused cases go through the question too.
        answer(true);
        EXPECT_NE(lastToast().find(c.notice), std::string::npos) << c.what << ": " << lastToast();
        EXPECT_EQ(user->roster.size(), c.rosterAfter) << c.what;
        // A hire made with exactly the cost leaves 0. For the refused cases the amount is checked
        // in the block below.
        EXPECT_EQ(user->gold, c.rosterAfter > c.roster ? 0 : user->gold) << c.what;
        if (c.rosterAfter == c.roster) {
            EXPECT_EQ(user->gold, c.enoughGold ? cost : cost - 1) << c.what << ": nothing paid";
            EXPECT_NE(gate->hirePanel->selected, nullptr) << "a refused candidate stays selected";
            EXPECT_EQ(gate->hirePanel->candidates.size(), 3u);
        }
    }
}

TEST_F(GateShopTest, TheBackKeyClosesTheQuestionOnlyOnceItIsIn)
{
    openGate();
    ASSERT_TRUE(tapButton("gate.macroshop"));
    settle();
    ASSERT_TRUE(tapButton("macroshop.row.0"));
    // While the question slides in, the back key does nothing: it neither closes the question nor
    // goes past it to leave the shop.
    pressBack();
    EXPECT_FALSE(question().empty()) << "still sliding in";
    EXPECT_EQ(gate->mode, kGateMacroShop);
    settle();
    // With the question at rest one press closes it and nothing more. It takes another press to
    // get from the shop back to the hub.
    pressBack();
    EXPECT_TRUE(question().empty());
    EXPECT_EQ(gate->mode, kGateMacroShop) << "the key went to the question";
    pressBack();
    EXPECT_EQ(gate->mode, kGateHub);
}

} // namespace
