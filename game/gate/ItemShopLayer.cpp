#include "game/gate/ItemShopLayer.h"

#include <algorithm>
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
constexpr int kNothingSelected = -99;
// Half the side of an offer's square hit box.
constexpr float kHitHalf = 64.0f;
// The shelves stand apart from the middle of the screen, and the info box
// of the selected offer opens in the band between them: it covers no other
// offer and no price.
constexpr float kShelfFromMiddle = 152.0f;
constexpr float kIconAboveShelf = 14.0f;
constexpr float kPriceBelowShelf = 40.0f;
constexpr float kColumnStep = 105.0f;
constexpr float kFirstColumnFromMiddle = 363.0f;
// The shelf's half width: the info box stays within it.
constexpr float kShelfHalfWidth = 420.0f;
// The info box's picture ("shopInfoBG") is drawn at this size.
const ember::Size kInfoBoxSize(460.0f, 176.0f);
const ember::Vec2 kOutOfView(-900.0f, -900.0f);
// A pack's "x10" in its icon.
const ember::Vec2 kPackLabelPosition(44.0f, 12.0f);
// The room between a price's coin and its number.
constexpr float kCoinGap = 3.0f;
const ember::Color3B kPriceColour(255, 180, 0);
const ember::Color3B kRequirementColour(160, 241, 131);
const ember::Color3B kStatsColour(133, 225, 255);

} // namespace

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

ItemShopLayer::~ItemShopLayer()
{
    removeAllChildren();
    items.clear();
}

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
    // Every stage offers level 1 at least, whatever the roll left there.
    const std::int32_t level = std::max(gameData->shopItemLevel[static_cast<std::size_t>(stageIndex)], 1);
    const float x0 = std::trunc(w / 2 - kFirstColumnFromMiddle);
    const float equipmentY = std::trunc(h / 2 + kShelfFromMiddle);
    const float consumableY = std::trunc(h / 2 - kShelfFromMiddle);
    for (int column = 0; column < kShopColumns; ++column) {
        // Each price stands centred under its icon.
        const float iconX = x0 + kColumnStep * static_cast<float>(column);

        const std::int32_t stockId = getStockItemId(column);
        Item* equipment = Item::createWithId(stockId, level);
        if (equipment && equipment->type == kItemNone) {
            // Not in the item table: nothing to sell there.
            ember::log("item shop: item %d is not in the item table; its shelf place stays empty", stockId);
            equipment = nullptr;
        }
        if (equipment) {
            items.pushBack(equipment);
            placeItemIcon(equipment, ember::Vec2(iconX, equipmentY + kIconAboveShelf));
            addPriceLabel(equipment->getBuyPrice(), ember::Vec2(iconX, equipmentY - kPriceBelowShelf));
            equipment->icon->setTag(column);
            equipment->icon->setName("itemshop.item." + std::to_string(column));
            ember::ui::inspector::markTapTarget(equipment->icon);
        }

        const ConsumableOffer offer = getConsumableOffer(column);
        if (Item* consumable = Item::createConsumable(offer.itemId)) {
            consumable->count = offer.count;
            if (offer.count == kConsumablePackCount) {
                TextStyle style;
                style.fontSize = 16;
                style.outline = 2;
                style.shadow = true;
                ember::Node* pack = _art.label("x10", kNumberFont, style);
                // Centred on the icon's lower right quarter, where the
                // consumables' pictures leave it room.
                pack->setPosition(kPackLabelPosition);
                consumable->icon->addChild(pack, 3);
            }
            items.pushBack(consumable);
            placeItemIcon(consumable, ember::Vec2(iconX, consumableY + kIconAboveShelf));
            addPriceLabel(getPurchaseTotal(consumable->getBuyPrice(), consumable->count),
                          ember::Vec2(iconX, consumableY - kPriceBelowShelf));
            consumable->icon->setTag(column + kShopColumns);
            consumable->icon->setName("itemshop.item." + std::to_string(column + kShopColumns));
            ember::ui::inspector::markTapTarget(consumable->icon);
        }
    }

    buildInfoBoxes();
    buildBuyButton();
    hint = _art.frameSprite("local_shopHint.png");
    hint->setPosition(w / 2, h / 2);
    addChild(hint, 2);
    return true;
}

std::int32_t ItemShopLayer::getStockItemId(int column) const
{
    return getShopStockItemId(gameData->shopItemSet[static_cast<std::size_t>(stageIndex)], column);
}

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
    ember::Sprite* coin = _art.frameSprite("priceCoin.png");
    // The coin and the number, centred together under the icon.
    const float coinWidth = coin->getContentSize().width;
    const float width = coinWidth + kCoinGap + label->getContentSize().width;
    const float left = std::trunc(position.x - width / 2);
    coin->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    coin->setPosition(left, position.y);
    addChild(coin, 3);
    label->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    label->setPosition(left + coinWidth + kCoinGap, position.y);
    label->setColor(kPriceColour);
    addChild(label, 3);
}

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

// Inside an info box: the name and the price share the top row; under them
// the requirements (or a consumable's description) on the left and the
// bonuses on the right.
constexpr float kBoxMargin = 14.0f;
constexpr float kTopRowBelowTop = 10.0f;
constexpr float kColumnsBelowTop = 40.0f;
constexpr float kRequirementWidth = 200.0f;
constexpr float kStatsX = 230.0f;

} // namespace

ember::Sprite* ItemShopLayer::addInfoBox(const std::string& frame, ember::Node*& name, ember::Node*& text,
                                         ember::Node*& price)
{
    const ember::Vec2 topLeft(0.0f, 1.0f);
    const ember::Vec2 topRight(1.0f, 1.0f);
    ember::Sprite* box = _art.frameSprite(frame);
    box->setAnchorPoint(ember::Vec2::ZERO);
    box->setPosition(-1000.0f, -900.0f);
    addChild(box, 31);
    const ember::Size size = kInfoBoxSize;
    const float topRow = size.height - kTopRowBelowTop;
    const float columns = size.height - kColumnsBelowTop;
    name = addBoxLabel(box, "Item Name", 18, ember::Size(), {kBoxMargin, topRow}, topLeft, ember::Color3B::WHITE);
    price = addBoxLabel(box, "Sell Price: 100", 16, ember::Size(), {size.width - kBoxMargin, topRow}, topRight,
                        kPriceColour);
    // A consumable's description has the whole width; equipment shares it
    // with the bonuses (setItemInfo narrows it).
    text = addBoxLabel(box, "Requied Lv: 99\nNormal Grade\nPart Name\nAll Units", 14,
                       {size.width - 2 * kBoxMargin, 0.0f}, {kBoxMargin, columns}, topLeft, kRequirementColour);
    return box;
}

void ItemShopLayer::buildInfoBoxes()
{
    equipBox = addInfoBox("shopInfoBG.png", equipName, equipRequirements, equipPrice);
    if (auto* requirements = dynamic_cast<ember::Label*>(equipRequirements))
        requirements->setDimensions(kRequirementWidth, 0.0f);
    const ember::Size size = kInfoBoxSize;
    equipStats = addBoxLabel(equipBox, "HP +100\nAtt +10\nDef +10\nSpeed +1", 14,
                             {size.width - kStatsX - kBoxMargin, 0.0f}, {kStatsX, size.height - kColumnsBelowTop},
                             ember::Vec2(0.0f, 1.0f), kStatsColour);
    consumableBox = addInfoBox("shopInfoBG.png", consumableName, consumableDescription, consumablePrice);
}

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
    addChild(menu, 8);

    cursor = _art.frameSprite("selectCursor.png");
    cursor->setPosition(40.0f, 80.0f);
    cursor->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveBy::create(0.5f, ember::Vec2(0.0f, 10.0f)), ember::MoveBy::create(0.5f, ember::Vec2(0.0f, -10.0f)))));
    buyButton->addChild(cursor, 1);
}

bool ItemShopLayer::onTouch(const ember::Vec2& location)
{
    // Boxes of neighbouring columns overlap; the later offer (the right-hand
    // one) takes the tap.
    Item* hit = nullptr;
    for (Item* item : items) {
        if (!item->icon) continue;
        const ember::Vec2 at = item->icon->getPosition();
        const ember::Rect box(at.x - kHitHalf, at.y - kHitHalf, 2 * kHitHalf, 2 * kHitHalf);
        if (box.containsPoint(location)) hit = item;
    }
    if (!hit) {
        resetSelection();
        return true;
    }

    const ember::Vec2 at = hit->icon->getPosition();
    buyButton->setPosition(at);
    selectedTag = hit->icon->getTag();
    const bool consumable = hit->type == kItemConsumable;
    ember::Sprite* box = consumable ? consumableBox : equipBox;
    // Centred under (or over) the offer, within the shelves' width.
    const ember::Size boxSize = kInfoBoxSize;
    const float middle = visibleSize.width / 2;
    const float boxX = std::clamp(at.x - boxSize.width / 2, middle - kShelfHalfWidth,
                                  middle + kShelfHalfWidth - boxSize.width);
    const ember::Vec2 boxAt(std::trunc(boxX), std::trunc(visibleSize.height / 2 - boxSize.height / 2));
    buyButton->setEnabled(true);
    if (gate) gate->setBuyEnabled(true);
    selectedItem = hit;
    setItemInfo(hit);
    playClickSound();
    box->setPosition(boxAt);
    (consumable ? equipBox : consumableBox)->setPosition(kOutOfView);
    hint->setVisible(false);
    return true;
}

void ItemShopLayer::resetSelection()
{
    buyButton->setPosition(kOutOfView);
    equipBox->setPosition(kOutOfView);
    consumableBox->setPosition(kOutOfView);
    selectedTag = kNothingSelected;
    if (gate) gate->setBuyEnabled(false);
    selectedItem = nullptr;
    if (hint) hint->setVisible(true);
}

void ItemShopLayer::setItemInfo(Item* item)
{
    if (!item) return;
    if (item->type != kItemConsumable) {
        setLabelText(equipName, item->name);
        equipName->setColor(getItemGradeColour(item->level));
        setLabelText(equipRequirements, getItemRequirementText(*item));
        setLabelText(equipStats, getItemStatsText(*item));
        setLabelText(equipPrice, getShopPriceText(item->getBuyPrice()));
        return;
    }
    setLabelText(consumableName, getConsumableName(*item));
    setLabelText(consumableDescription, getConsumableDescription(*item));
    setLabelText(consumablePrice, getShopPriceText(getPurchaseTotal(item->getBuyPrice(), item->count)));
}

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
    if (selectedItem->type == kItemConsumable) {
        gate->buyConsumable(selectedItem);
        return;
    }
    gate->showPurchaseConfirm(
        formatText(gameData->getLocalString(21291), {selectedItem->name, std::int64_t{total}}), kConfirmEquipment);
}
