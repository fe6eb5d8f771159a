// The unit detail page's inventory panel: the grid behind its clipping
// mask, its four buttons (sell the marked items, the sale selection toggle,
// mark all, sort), the grade panel's toggles and the answer to the question
// whether to sell the marked items.
#include <cstdint>

#include "ember/2d/ClippingNode.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/TextFormat.h"
#include "game/party/FormationQuestions.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/ItemTypeSelectLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"

namespace {

constexpr int kAccessoryToggle = 10;
const char* const kMarkedSaleSound = "sound/se_ring.wav";

} // namespace

void UnitDetail::buildInventoryGrid()
{
    itemListLayer = ItemListLayer::create();
    if (!itemListLayer) {
        ember::log("formation: the inventory grid could not be built");
        return;
    }
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    itemListLayer->owner = this;
    itemListLayer->setPosition(w + 154.0f, 0.0f);
    itemListLayer->scrollPosition = itemListLayer->getPosition();

    // The grid shows through the mask's window (an inverted stencil: its
    // opaque bands hide the grid and draw nothing themselves); a copy of
    // the mask lies over the grid. Stretched to the window's width.
    inventoryMask = art.frameSprite("invenMask.png");
    ember::Sprite* frame = art.frameSprite("invenMask.png");
    for (ember::Sprite* mask : {inventoryMask, frame}) {
        mask->setScaleX(w / 50.0f);
        mask->setPosition(w / 2, h / 2 + 45.0f);
    }
    ember::ClippingNode* clip = ember::ClippingNode::create(inventoryMask);
    if (!clip) return;
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(itemListLayer, 1);
    clip->addChild(frame, 2);
    addChild(clip, 45);
}

bool UnitDetail::inventoryInNormalMode() const
{
    return !itemListLayer || itemListLayer->listMode == kListNormal;
}

void UnitDetail::endSaleSelection()
{
    if (itemListLayer) itemListLayer->clearSaleSelection();
    saleToggle->setSelectedIndex(0);
    if (ItemTypeSelectLayer* grades = owner ? owner->itemTypeSelectLayer : nullptr) grades->close();
}

bool UnitDetail::inventoryButtonPressed()
{
    if (!tutorialFinished() || locked || !itemListLayer) return false;
    if (owner) owner->unitStatus->parkItemInfo();
    playClickSound();
    return true;
}

void UnitDetail::onSellButton(ember::Ref*)
{
    if (!inventoryButtonPressed()) return;
    if (itemListLayer->saleSelection.empty() || !owner) return;
    std::int64_t total = 0;
    for (const Item* item : itemListLayer->saleSelection) total += item->getSellPrice();
    owner->showYesNoPopup(formatText(gameData->getLocalString(kSellQuestionText), {total}), kSellMarkedTag);
}

void UnitDetail::onSaleToggle(ember::Ref*)
{
    if (!inventoryButtonPressed()) {
        // The toggle turned itself; it shows the grid's mode all the same.
        saleToggle->setSelectedIndex(inventoryInNormalMode() ? 0 : 1);
        return;
    }
    if (itemListLayer->listMode != kListNormal) {
        endSaleSelection();
        return;
    }
    itemListLayer->listMode = kListSale;
    saleToggle->setSelectedIndex(1);
    if (ItemTypeSelectLayer* grades = owner ? owner->itemTypeSelectLayer : nullptr) grades->open(false);
}

void UnitDetail::onSelectAll(ember::Ref*)
{
    if (!inventoryButtonPressed()) return;
    if (itemListLayer->listMode == kListSaleAll) {
        endSaleSelection();
        return;
    }
    for (Item* item : itemListLayer->items) itemListLayer->setMarked(item, true);
    itemListLayer->listMode = kListSaleAll;
    saleToggle->setSelectedIndex(1);
    if (ItemTypeSelectLayer* grades = owner ? owner->itemTypeSelectLayer : nullptr) grades->open(true);
}

void UnitDetail::onSortButton(ember::Ref*)
{
    if (!inventoryButtonPressed()) return;
    itemListLayer->sortById();
}

void UnitDetail::selectItemsByGrade(ember::Ref* sender)
{
    playPartyEffect(kSelectSound);
    auto* toggle = dynamic_cast<ember::MenuItemToggle*>(sender);
    if (!toggle || !itemListLayer) return;
    const int group = toggle->getTag();
    const bool on = toggle->getSelectedIndex() == 1;
    for (Item* item : itemListLayer->items) {
        const bool member = group == kAccessoryToggle ? item->type == kItemAccessory
                                                      : item->level == group + 1 && item->type != kItemAccessory;
        if (member) itemListLayer->setMarked(item, on);
    }
}

void UnitDetail::answerMarkedSale(bool confirmed)
{
    if (!itemListLayer) return;
    if (!confirmed) {
        endSaleSelection();
        return;
    }
    const SaveSlot before = *userData;
    std::int64_t total = 0;
    // A copy: the selection is emptied below, the items leave the grid here.
    const ember::Vector<Item*> sold = itemListLayer->saleSelection;
    for (Item* item : sold) {
        total += item->getSellPrice();
        itemListLayer->removeItem(item);
    }
    playPartyEffect(kMarkedSaleSound);
    userData->addGold(static_cast<double>(total));
    endSaleSelection();
    itemListLayer->sortByPosition();
    if (owner) {
        owner->unitStatus->refreshLevelUpButton();
        owner->saveShownUnitAndGold(before);
    } else {
        itemListLayer->writeInventory();
        userData->save(kSaveKindSlot);
    }
}
