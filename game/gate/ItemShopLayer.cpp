/*
 * Lays out the item shop's two rows of offers, equipment above and consumables below, and handles
 * choosing and buying one. init() fills `items` from the stock of the current stage; onTouch()
 * finds the offer under a tap, makes it `selectedItem`, shows its info box and puts the buy button
 * on its icon. A tap on that button then goes to onBuyButton(), which checks the purchase and
 * passes it to the gate. Equipment goes through a question there, while consumables are bought at
 * once. Gold and inventory are read here but changed in the gate.
 */
#include "game/gate/ItemShopLayer.h"

#include <cmath>
#include <new>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/base/Log.h"
#include "ember/ui/UiInspector.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/GateModes.h"
#include "game/gate/ItemShopStock.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/StatusTexts.h"
#include "game/model/TextFormat.h"
#include "game/save/GatePurchases.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"
#include "game/ui/ScrollMenu.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
// The offers' tags run from 0 upwards, so this value matches none of them.
constexpr int kNothingSelected = -99;
// Half the side of an offer's square hit box.
constexpr float kHitHalf = 64.0f;
// The shelves stand 100 above and below the middle of the screen. The first
// column stands 363 left of the middle; icons step 105 to the right and
// their prices 109, so each price sits a little further right under its
// icon than the one before.
constexpr float kShelfFromMiddle = 100.0f;
constexpr float kFirstColumnFromMiddle = 363.0f;
constexpr float kRowsAboveMiddle = 40.0f;
constexpr float kIconFromRows = 100.0f;
constexpr float kIconStep = 105.0f;
constexpr float kPriceInset = 20.0f;
constexpr float kPriceStep = 109.0f;
constexpr float kEquipmentPriceAboveRows = 38.0f;
constexpr float kConsumablePriceBelowRows = 160.0f;
// The info box opens left of the selected offer, or right of it for the two
// leftmost columns, whose left has no room.
constexpr float kBoxLeftOfIcon = 290.0f;
constexpr float kBoxRightOfIcon = 80.0f;
constexpr float kBoxBelowMiddle = 100.0f;
constexpr int kColumnsWithBoxOnTheRight = 2;
// Where the buy button and the info boxes wait while nothing is selected; they are moved instead
// of hidden.
const ember::Vec2 kOutOfView(-900.0f, -900.0f);
const ember::Vec2 kBoxesAtCreation(-1000.0f, -900.0f);
// A pack's "x10" in its icon.
const ember::Vec2 kPackLabelPosition(44.0f, 12.0f);
const ember::Color3B kPriceColour(255, 180, 0);
const ember::Color3B kRequirementColour(160, 241, 131);
const ember::Color3B kStatsColour(133, 225, 255);

} // namespace

// Returns null when allocation or init() fails. The finished layer is autoreleased, so the caller
// has to add it to a parent or retain it.
ItemShopLayer* ItemShopLayer::create()
{
    auto* layer = new (std::nothrow) ItemShopLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Takes the children off while the art and the item list still exist, then lets go of the items,
// which the list holds apart from their icons in the child list.
ItemShopLayer::~ItemShopLayer()
{
    removeAllChildren();
    items.clear();
}

// Builds the whole panel once for the current map and stage. The sheets are loaded first because
// the frames come from them, and the stage index is set before the columns are filled because
// getStockItemId() reads it.
bool ItemShopLayer::init()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    _art.loadSheet("ui/dungeonGate.plist");
    _art.loadSheet("ui/buttonList.plist");
    for (const float y : {h / 2 + kShelfFromMiddle, h / 2 - kShelfFromMiddle}) {
        ember::Sprite* shelf = _art.frameSprite("itemTable.png");
        shelf->setPosition(w / 2, y);
        addChild(shelf, 1);
    }

    selectedTag = kNothingSelected;
    stageIndex = getShopStageIndex(gameData->currentMapIndex, gameData->currentStage);
    const std::int32_t level = gameData->shopItemLevel[static_cast<std::size_t>(stageIndex)];
    // Cuts the column start to a whole number: a width of 1137 gives 568.5 - 363 = 205.5, so 205.
    const float x0 = std::trunc(w / 2 - kFirstColumnFromMiddle);
    const float y0 = std::trunc(h / 2 + kRowsAboveMiddle);
    for (int column = 0; column < kShopColumns; ++column) {
        const float iconX = x0 + kIconStep * static_cast<float>(column);
        // In column 0 the price's right edge is 20 right of the icon's centre; in column 3 it is
        // 347 - 315 = 32.
        const float priceX = x0 + kPriceInset + kPriceStep * static_cast<float>(column);

        const std::int32_t stockId = getStockItemId(column);
        Item* equipment = Item::createWithId(stockId, level);
        if (equipment && equipment->type == kItemNone) {
            // Not in the item table: nothing to sell there.
            ember::log("item shop: item %d is not in the item table; its shelf place stays empty", stockId);
            // Drops just the equipment; the consumable of the same column is still placed below.
            equipment = nullptr;
        }
        if (equipment) {
            // The order in this list decides overlapping taps, so the columns must be added from
            // left to right.
            items.pushBack(equipment);
            placeItemIcon(equipment, ember::Vec2(iconX, y0 + kIconFromRows));
            addPriceLabel(equipment->getBuyPrice(), ember::Vec2(priceX, y0 + kEquipmentPriceAboveRows));
            // Equipment has its column number as tag, and consumables have the column plus
            // kShopColumns. onTouch() gets the column back from either with a remainder.
            equipment->icon->setTag(column);
            equipment->icon->setName("itemshop.item." + std::to_string(column));
            ember::ui::inspector::markTapTarget(equipment->icon);
        }

        const ConsumableOffer offer = getConsumableOffer(column);
        if (Item* consumable = Item::createConsumable(offer.itemId)) {
            // Set before the price is worked out. The offer keeps this count, and the info box,
            // the purchase check and the gate's buyConsumable() read it again later.
            consumable->count = offer.count;
            if (offer.count == kConsumablePackCount) {
                TextStyle style;
                style.fontSize = 16;
                style.outline = 2;
                style.shadow = true;
                ember::Node* pack = _art.label("x10", kNumberFont, style);
                pack->setPosition(kPackLabelPosition);
                // A child of the icon, so it is placed from the icon's lower left corner and stays
                // with it.
                consumable->icon->addChild(pack, 3);
            }
            items.pushBack(consumable);
            placeItemIcon(consumable, ember::Vec2(iconX, y0 - kIconFromRows));
            // The price of the whole offer, not of one piece, so that a pack's label agrees with
            // what is taken.
            addPriceLabel(getPurchaseTotal(consumable->getBuyPrice(), consumable->count),
                          ember::Vec2(priceX, y0 - kConsumablePriceBelowRows));
            consumable->icon->setTag(column + kShopColumns);
            consumable->icon->setName("itemshop.item." + std::to_string(column + kShopColumns));
            ember::ui::inspector::markTapTarget(consumable->icon);
        }
    }

    buildInfoBoxes();
    buildBuyButton();
    return true;
}

// The item set is chosen by `stageIndex`, so this gives the right stock only after init() has set
// it.
std::int32_t ItemShopLayer::getStockItemId(int column) const
{
    return getShopStockItemId(gameData->shopItemSet[static_cast<std::size_t>(stageIndex)], column);
}

// Puts the icon at z 3 over its shadow at z 2, both in front of the shelf at z 1. An item lacking
// either picture is not added at all.
void ItemShopLayer::placeItemIcon(Item* item, const ember::Vec2& position)
{
    if (!item || !item->icon || !item->iconShadow) return;
    item->icon->setPosition(position);
    item->iconShadow->setPosition(position);
    addChild(item->icon, 3);
    addChild(item->iconShadow, 2);
}

void ItemShopLayer::addPriceLabel(std::int32_t price, const ember::Vec2& position)
{
    TextStyle style;
    style.fontSize = 16;
    style.shadow = true;
    ember::Node* label = _art.label(std::to_string(price), kNumberFont, style);
    // The position is the right edge of the number, so longer prices grow to the left.
    label->setAnchorPoint(ember::Vec2(1.0f, 0.5f));
    label->setPosition(position);
    label->setColor(kPriceColour);
    addChild(label, 3);
}

// Adds a text to an info box, placed from the box's lower left corner. The game-wide label offset
// is added to y here, so the positions passed in must not contain it.
ember::Node* ItemShopLayer::addBoxLabel(ember::Sprite* box, const std::string& text, float fontSize,
                                        const ember::Size& wrapSize, const ember::Vec2& position,
                                        const ember::Vec2& anchor, const ember::Color3B& colour)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.box = wrapSize;
    ember::Node* label = _art.label(text, gameData->fontPath, style);
    label->setAnchorPoint(anchor);
    label->setPosition(position.x, position.y + gameData->labelOffsetY);
    label->setColor(colour);
    box->addChild(label);
    return label;
}

namespace {

// Inside an info box, from its lower left corner: the name stands on the
// top line and the text (requirements, or a consumable's description)
// hangs from it; an equipment's bonuses hang from the middle; the price
// stands on the bottom line.
const ember::Vec2 kInfoNameLine(14.0f, 190.0f);
const ember::Vec2 kInfoStatsTop(14.0f, 104.0f);
const ember::Vec2 kInfoPriceLine(14.0f, 8.0f);
const ember::Size kInfoTextBox(165.0f, 300.0f);
const ember::Size kInfoStatsBox(165.0f, 200.0f);
const ember::Vec2 kStandsOn(0.0f, 0.0f);
const ember::Vec2 kHangsFrom(0.0f, 1.0f);

} // namespace

// Builds an info box out of view and hands its three labels back through the reference parameters.
// The texts given here are placeholders that setItemInfo() replaces before the box is moved into
// view.
ember::Sprite* ItemShopLayer::addInfoBox(const std::string& frame, const ember::Color3B& nameColour,
                                         ember::Node*& name, ember::Node*& text, ember::Node*& price)
{
    ember::Sprite* box = _art.frameSprite(frame);
    // With the lower left corner as anchor, the box positions worked out in onTouch() are those of
    // this corner.
    box->setAnchorPoint(ember::Vec2::ZERO);
    box->setPosition(kBoxesAtCreation);
    addChild(box, 31);
    // The name and the text below share one line at y 190: the name stands on it by its lower edge
    // and the text hangs from it by its upper edge.
    name = addBoxLabel(box, "Item Name", 18, ember::Size(), kInfoNameLine, kStandsOn, nameColour);
    text = addBoxLabel(box, "Requied Lv: 99\nNormal Grade\nPart Name\nAll Units", 14, kInfoTextBox, kInfoNameLine,
                       kHangsFrom, kRequirementColour);
    price = addBoxLabel(box, "Sell Price: 100", 16, ember::Size(), kInfoPriceLine, kStandsOn, kPriceColour);
    return box;
}

void ItemShopLayer::buildInfoBoxes()
{
    // The equipment's name takes its grade's colour when it is shown.
    equipBox = addInfoBox("itemInfoBG.png", ember::Color3B::WHITE, equipName, equipRequirements, equipPrice);
    // The extra label for bonuses, which the consumables' box does not have.
    equipStats = addBoxLabel(equipBox, "HP +100\nAtt +10\nDef +10\nSpeed +1", 16, kInfoStatsBox, kInfoStatsTop, kHangsFrom,
                             kStatsColour);
    consumableBox =
        addInfoBox("itemInfoBG2.png", ember::Color3B::WHITE, consumableName, consumableDescription, consumablePrice);
}

// Makes the one buy button that all offers share. It waits out of view until onTouch() lays it
// over the chosen icon, so a first tap selects an offer and a second tap on it buys.
void ItemShopLayer::buildBuyButton()
{
    buyButton = ember::MenuItemSprite::createWithCallback(_art.frameSprite("blankSelectBtn.png"),
                                                          _art.frameSprite("blankSelectBtn.png"),
                                                          [this](ember::Ref* sender) { onBuyButton(sender); });
    buyButton->setName("itemshop.buy");
    buyButton->setPosition(kOutOfView);
    // Lets the tap through to the shelf below it, as the panel's other taps.
    ember::Menu* menu = ScrollMenu::create(buyButton);
    menu->setPosition(ember::Vec2::ZERO);
    // Over the icons at z 3 and under the info boxes at z 31.
    addChild(menu, 8);

    cursor = _art.frameSprite("selectCursor.png");
    cursor->setPosition(40.0f, 80.0f);
    // Moves up 10 and down 10 again in one second. The two moves cancel out, so the cursor does
    // not drift however long it runs.
    cursor->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveBy::create(0.5f, ember::Vec2(0.0f, 10.0f)), ember::MoveBy::create(0.5f, ember::Vec2(0.0f, -10.0f)))));
    // As a child of the button, the cursor comes into view and leaves with it and needs no placing
    // of its own.
    buyButton->addChild(cursor, 1);
}

bool ItemShopLayer::onTouch(const ember::Vec2& location)
{
    // Boxes of neighbouring columns overlap; the later offer (the right-hand
    // one) takes the tap.
    Item* hit = nullptr;
    // Runs on after a hit so that the last match wins. Icons 105 apart with boxes 128 wide share a
    // strip of 23 with their neighbour; the two rows are 200 apart and share nothing.
    for (Item* item : items) {
        if (!item->icon) continue;
        const ember::Vec2 at = item->icon->getPosition();
        const ember::Rect box(at.x - kHitHalf, at.y - kHitHalf, 2 * kHitHalf, 2 * kHitHalf);
        if (box.containsPoint(location)) hit = item;
    }
    // A tap beside the offers clears the selection, and the tap still counts as taken.
    if (!hit) {
        resetSelection();
        return true;
    }

    const ember::Vec2 at = hit->icon->getPosition();
    buyButton->setPosition(at);
    selectedTag = hit->icon->getTag();
    // The remainder brings both rows to a column number, so an equipment and the consumable below
    // it open their boxes on the same side.
    const bool boxOnTheRight = selectedTag % kShopColumns < kColumnsWithBoxOnTheRight;
    // In a window 1136 wide, column 0 has its icon at 205: 290 to the left would be -85, off the
    // screen, so the box starts at 285. Column 2, at 415, has its box at 125.
    const ember::Vec2 boxAt(boxOnTheRight ? at.x + kBoxRightOfIcon : at.x - kBoxLeftOfIcon,
                            visibleSize.height / 2 - kBoxBelowMiddle);
    buyButton->setEnabled(true);
    if (gate) gate->setBuyEnabled(true);
    selectedItem = hit;
    // Fills in the texts before the box is moved into view below.
    setItemInfo(hit);
    playClickSound();
    // One box comes into view and the other goes out, so changing from equipment to a consumable
    // leaves no old box behind.
    const bool consumable = hit->type == kItemConsumable;
    (consumable ? consumableBox : equipBox)->setPosition(boxAt);
    (consumable ? equipBox : consumableBox)->setPosition(kOutOfView);
    return true;
}

// Clears the selection in both its forms, the tag and the item pointer, moves the button and boxes
// away and turns off the gate's buy button. Calling it with nothing selected does no harm.
void ItemShopLayer::resetSelection()
{
    buyButton->setPosition(kOutOfView);
    equipBox->setPosition(kOutOfView);
    consumableBox->setPosition(kOutOfView);
    selectedTag = kNothingSelected;
    if (gate) gate->setBuyEnabled(false);
    selectedItem = nullptr;
}

// Fills the labels of the box that fits the item's type and leaves the other box's texts as they
// were. It moves nothing; onTouch() places the box.
void ItemShopLayer::setItemInfo(Item* item)
{
    if (!item) return;
    if (item->type != kItemConsumable) {
        setLabelText(equipName, item->name);
        // The box is reused for each equipment, so the colour has to be set anew along with the
        // name.
        equipName->setColor(getItemGradeColour(item->level));
        setLabelText(equipRequirements, getItemRequirementText(*item));
        setLabelText(equipStats, getItemStatsText(*item));
        setLabelText(equipPrice, getShopPriceText(item->getBuyPrice()));
        return;
    }
    setLabelText(consumableName, getConsumableName(*item));
    setLabelText(consumableDescription, getConsumableDescription(*item));
    // Shows the price of the whole offer, worked out as on the shelf label.
    setLabelText(consumablePrice, getShopPriceText(getPurchaseTotal(item->getBuyPrice(), item->count)));
}

// Checks gold and room, then hands the purchase to the gate. A refusal shows a notice and keeps
// the selection, so the player can try again or choose something else.
void ItemShopLayer::onBuyButton(ember::Ref*)
{
    if (!selectedItem || !gate) return;
    playClickSound();
    const std::int32_t total = getPurchaseTotal(selectedItem->getBuyPrice(), selectedItem->count);
    const PurchaseRefusal refusal =
        checkItemPurchase(userData->getGold(), total, selectedItem->type, userData->inventory.size());
    if (refusal != PurchaseRefusal::None) {
        gate->showToast(gameData->getLocalString(getRefusalText(refusal)));
        return;
    }
    // Consumables skip the question. buyConsumable() checks the gold again and finds out itself
    // whether the slots have room.
    if (selectedItem->type == kItemConsumable) {
        gate->buyConsumable(selectedItem);
        return;
    }
    // The question carries the name and price as text only. When the player says yes, the gate
    // reads `selectedItem` again, so the selection has to stay in place until then.
    gate->showPurchaseConfirm(
        formatText(gameData->getLocalString(21291), {selectedItem->name, std::int64_t{total}}), kConfirmEquipment);
}
