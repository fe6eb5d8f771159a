// The status panel's item drags: an equipped item taken out of its slot,
// the held item following the finger, and the drop, which equips, stores,
// rolls back or asks whether to sell; and the answer to that question.
#include <string>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/party/FormationQuestions.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/ui/FormationTutorial.h"

namespace {

// The tutorial progress at which equipHeldItem counts an equip as the awaited step and moves the
// progress on to 16.
constexpr std::int32_t kEquipStep = 15;
// Half the side of a slot's square. The touch test and the inspector targets both build their 62
// by 62 squares from it, so they stay the same size.
constexpr float kSlotHalf = 31.0f;
constexpr float kHeldScale = 1.1f;
constexpr float kSaleBoxHover = 1.1f;
constexpr float kSlotFlight = 0.1f;
const ember::Vec2 kHeldIconOffset(-10.0f, 10.0f);
const char* const kSaleSound = "sound/se_stealCoin.wav";

// Callers turn a type into a slot with type - 1, so a type outside this range must be turned away
// before it is used as an index.
bool isEquipmentType(std::int32_t type)
{
    return type >= kItemHead && type <= kItemAccessory;
}

} // namespace

void UnitStatus::addSlotTargets()
{
    static const char* const kSlotNames[kEquipSlotCount] = {"head", "body", "weapon", "accessory"};
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        ember::Node* target = ember::Node::create();
        target->setName(std::string("formation.items.") + kSlotNames[slot]);
        target->setContentSize(ember::Size(2 * kSlotHalf, 2 * kSlotHalf));
        // slotCentre gives the middle of the slot, so the target is shifted by half its side to
        // cover the square that touchBegan tests.
        target->setPosition(slotCentre(slot) - ember::Vec2(kSlotHalf, kSlotHalf));
        ember::ui::inspector::markTapTarget(target);
        addChild(target, 0);
    }
}

// In screen coordinates, unlike slotCentre. On a 960 by 640 screen it spans x 614 to 694 and y 80
// to 160. It overlaps the inventory side, which begins at x 616, so touchEnded tests it before
// either drop method looks at x.
ember::Rect UnitStatus::saleBox() const
{
    // Over the inventory panel's sell button.
    return ember::Rect(visibleSize.width / 2 + 134.0f, visibleSize.height / 2 - 240.0f, 80.0f, 80.0f);
}

// A true result also guarantees that owner, its unitDetail and shownUnit are set; the three touch
// methods use them afterwards without further tests.
bool UnitStatus::takesTouches() const
{
    if (!owner || owner->viewMode != 1 || !shownUnit || !owner->unitDetail) return false;
    switch (owner->unitDetail->mode) {
    case kDetailMacroPicker:
    case kDetailSkillList:
    case kDetailClassChange:
    case kDetailFolders: return false;
    // The two drag modes land here as well as the idle one, so a drag under way goes on receiving
    // its moves and its end.
    default: return true;
    }
}

void UnitStatus::writeBackShownUnit()
{
    if (shownUnit) userData->updateUnitRecord(*shownUnit);
}

// Needs a draggedIcon. local is the finger in panel coordinates and places the nodes; point is the
// same finger on the screen and decides whether the box would stand too high. With a height of 640
// the limit is 414: at y 500 the box is shifted by 226, at y 400 it is not.
void UnitStatus::followFinger(const ember::Vec2& local, const ember::Vec2& point)
{
    draggedIcon->setPosition(local + kHeldIconOffset);
    draggedIcon->setScale(kHeldScale);
    ember::Vec2 box(local.x - 290.0f, local.y);
    if (point.y > visibleSize.height - 226.0f) box.y -= 226.0f;
    itemInfoBox->setPosition(box);
}

bool UnitStatus::touchBegan(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    lastTouchPoint = point;
    const ember::Vec2 local = point - getPosition();
    if (draggedIcon) {
        // Taken out of the inventory by this same touch.
        followFinger(local, point);
        // The hand is already full, so the slots are not searched and no second item can be taken
        // by this touch.
        return true;
    }
    UnitDetail* page = owner->unitDetail;
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        Item* item = shownUnit->equipment[slot];
        const ember::Vec2 centre = slotCentre(slot);
        const ember::Rect area(centre.x - kSlotHalf, centre.y - kSlotHalf, 2 * kSlotHalf, 2 * kSlotHalf);
        if (!item || !area.containsPoint(local)) continue;
        // The hand gets a copy, and removeEquipIcons reads the item's type, so both come before
        // the slot is emptied.
        takeItemInHand(item);
        removeEquipIcons(item);
        shownUnit->setEquipment(static_cast<EquipSlot>(slot), nullptr);
        // The values shown drop to those without the item for as long as it is dragged.
        refreshUnitInfo(shownUnit);
        page->mode = kDetailEquipDrag;
        // Only the normal list is locked for the drag; a list in a sale selection keeps the lock
        // state it had, and touchEnded makes the same distinction.
        if (page->itemListLayer && page->itemListLayer->listMode == kListNormal) page->itemListLayer->locked = true;
        // Stored one higher than the slot, as 0 means that the held item did not come from a slot:
        // slot 2 is kept as 3. It is set after takeItemInHand, which may stow an earlier item and
        // then clears this field.
        draggedSlot = slot + 1;
        playPartyEffect(kEquipSound);
        // takeItemInHand placed the icon at the raw screen point; this puts it into panel
        // coordinates beside the finger.
        if (draggedIcon) followFinger(local, point);
        break;
    }
    return true;
}

bool UnitStatus::touchMoved(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    // Kept for later steps: an equipped item's icon starts its flight here, and the smoke of a
    // sale appears here.
    lastTouchPoint = point;
    if (draggedIcon) followFinger(point - getPosition(), point);
    if (ember::Node* box = owner->unitDetail->sellButton) {
        box->setScale(saleBox().containsPoint(point) ? kSaleBoxHover : 1.0f);
    }
    return true;
}

// The page's mode tells where the held item came from and so which drop applies. A drop on the
// sale box only opens the question; the drag then ends in answerItemSale.
bool UnitStatus::touchEnded(const ember::Vec2& point)
{
    if (!takesTouches()) return false;
    lastTouchPoint = point;
    UnitDetail* page = owner->unitDetail;
    ItemListLayer* grid = page->itemListLayer;
    bool asked = false;
    if (draggedIcon && grid) {
        const bool onSaleBox = heldItem && saleBox().containsPoint(point);
        if (page->mode == kDetailItemDrag && heldItem) {
            if (onSaleBox) {
                askToSellHeldItem();
                asked = true;
            } else {
                dropInventoryItem(point);
            }
        } else if (page->mode == kDetailEquipDrag) {
            if (onSaleBox) {
                askToSellHeldItem();
                asked = true;
            } else {
                dropEquippedItem(point);
            }
        }
    }
    // While the question is open, the mode, the lock and the hand must stay as they are, since
    // answerItemSale reads the mode to decide where a refused item goes back to.
    if (!asked) {
        // A sale selection keeps the grid as it is, but a finished drag
        // always gives the page back its idle mode.
        if (!grid || grid->listMode == kListNormal) {
            if (grid) grid->locked = false;
            page->mode = kDetailIdle;
        } else if (page->mode == kDetailItemDrag || page->mode == kDetailEquipDrag) {
            page->mode = kDetailIdle;
        }
        if (page->sellButton) page->sellButton->setScale(1.0f);
        // Neither drop method recomputes the unit's values itself; an item put on or taken off
        // counts in the panel from here.
        refreshUnitInfo(shownUnit);
    }
    parkItemInfo();
    return true;
}

// The slot follows from the item's type, not from where it is dropped: on a screen 960 wide, a
// release at x below 616 equips a wearable item. From 616 on, or when the unit may not wear it, it
// returns to the inventory.
void UnitStatus::dropInventoryItem(const ember::Vec2& point)
{
    ItemListLayer* grid = owner->unitDetail->itemListLayer;
    const bool wearable = !heldItem->unusable && isEquipmentType(heldItem->type) &&
                          shownUnit->level >= heldItem->requiredLevel;
    if (!wearable || point.x >= visibleSize.width / 2 + 136.0f) {
        // The item goes to the grid while the hand still holds its reference; clearDraggedItem
        // gives that up.
        grid->addItem(heldItem, true);
        playPartyEffect(kEquipSound);
        clearDraggedItem();
        return;
    }
    equipHeldItem();
}

// Swaps the held item into the slot of its type and sends the one worn there to the inventory. If
// no copy can be made, the held item returns to the grid and the worn one stays on.
void UnitStatus::equipHeldItem()
{
    ItemListLayer* grid = owner->unitDetail->itemListLayer;
    Item* copy = Item::createWithItem(heldItem, true);
    if (!copy) {
        grid->addItem(heldItem, true);
        clearDraggedItem();
        return;
    }
    const auto slot = static_cast<EquipSlot>(heldItem->type - 1);
    if (Item* worn = shownUnit->equipment[slot]) {
        grid->addItem(worn, true);
        // The old and the new icons share the same tags, so the old ones must go before
        // showEquippedItem adds the new.
        removeEquipIcons(worn);
    }
    shownUnit->setEquipment(slot, copy);
    showEquippedItem(copy);
    playPartyEffect(kEquipSound);
    grid->sortByPosition();
    clearDraggedItem();
    // Progress moves on even without a tutorial layer, and as it is then 16, later equips do not
    // trigger the step again.
    if (userData->tutorialProgress == kEquipStep) {
        userData->tutorialProgress = kEquipStep + 1;
        if (owner->tutorialLayer) owner->tutorialLayer->showStep13();
    }
}

// The counterpart of dropInventoryItem: on a screen 960 wide, only a release beyond x 616 stores
// the item, and anything else puts it back into its slot.
void UnitStatus::dropEquippedItem(const ember::Vec2& point)
{
    ItemListLayer* grid = owner->unitDetail->itemListLayer;
    // The inventory's own count decides: the records are only its state at
    // the last write, and more than 250 items would not all be saved.
    if (point.x <= visibleSize.width / 2 + 136.0f || !heldItem || !grid->hasRoomFor(1)) {
        rollbackEquipItem();
        return;
    }
    grid->addItem(heldItem, true);
    clearDraggedItem();
    playPartyEffect(kEquipSound);
    // The slot was emptied when the drag began, but the unit's record is updated only now that the
    // item has a new place.
    writeBackShownUnit();
}

void UnitStatus::askToSellHeldItem()
{
    const std::int64_t price = heldItem->getSellPrice();
    owner->showYesNoPopup(formatText(gameData->getLocalString(kSellQuestionText), {price}), kSellHeldItemTag);
}

// Does nothing unless the drag began at a slot. The unit gets a fresh copy of the held item, and
// the hand is emptied at once, before the icon has landed.
void UnitStatus::rollbackEquipItem()
{
    if (draggedSlot == 0) return;
    if (heldItem && shownUnit && isEquipmentType(heldItem->type)) {
        if (Item* copy = Item::createWithItem(heldItem, true)) {
            shownUnit->setEquipment(static_cast<EquipSlot>(heldItem->type - 1), copy);
            showEquippedItem(copy);
        }
    }
    const ember::Vec2 home = slotCentre(draggedSlot - 1);
    // The item is back in its slot now; only the dragged icon's flight
    // home is left, so a new drag may start at once.
    ember::Node* icon = draggedIcon;
    // With the member cleared, a clearDraggedItem right after, as in stowHeldItem, does not remove
    // the icon in mid-flight.
    draggedIcon = nullptr;
    if (heldItem) {
        heldItem->release();
        heldItem = nullptr;
    }
    ItemListLayer* grid = owner && owner->unitDetail ? owner->unitDetail->itemListLayer : nullptr;
    if (icon) {
        icon->stopAllActions();
        // The callback works on the captured icon, because draggedIcon may belong to a new drag by
        // the time the flight ends.
        icon->runAction(ember::Sequence::create(ember::MoveTo::create(kSlotFlight, home),
                                                ember::CallFunc::create([this, icon, grid] {
                                                    icon->setScale(1.0f);
                                                    if (grid) grid->sortByPosition();
                                                    resetEquipIcons();
                                                    removeChild(icon, true);
                                                })));
    }
    // draggedSlot equals the item's type here, so the third slot's shadow is found under tag 23.
    // This must run before draggedSlot is reset.
    if (ember::Node* shadow = getChildByTag(draggedSlot + kEquipShadowTagBase)) {
        shadow->setOpacity(255);
        shadow->setPosition(home);
    }
    draggedSlot = 0;
    playPartyEffect(kEquipSound);
}

void UnitStatus::stowHeldItem()
{
    if (!heldItem && !draggedIcon) return;
    ItemListLayer* grid = owner && owner->unitDetail ? owner->unitDetail->itemListLayer : nullptr;
    // A set draggedSlot means the item was worn, so it goes back to the unit; otherwise it came
    // from the inventory.
    if (draggedSlot != 0) {
        rollbackEquipItem();
    } else if (heldItem && grid) {
        grid->addItem(heldItem, true);
    }
    clearDraggedItem();
}

void UnitStatus::returnHeldItem()
{
    if (!heldItem && !draggedIcon) return;
    stowHeldItem();
    UnitDetail* page = owner ? owner->unitDetail : nullptr;
    if (!page) return;
    if (page->itemListLayer) page->itemListLayer->locked = false;
    // Only the two drag modes are ended; a page open in another mode stays open.
    if (page->mode == kDetailItemDrag || page->mode == kDetailEquipDrag) page->mode = kDetailIdle;
    if (page->sellButton) page->sellButton->setScale(1.0f);
    parkItemInfo();
    if (shownUnit) refreshUnitInfo(shownUnit);
}

// Expects that the slot's former icons are gone. A type 2 item flies to slot 1 and gets the tags
// 12 and 22. Its shadow fades in over the same 0.1 seconds, so it is complete when the icon lands.
void UnitStatus::showEquippedItem(Item* item)
{
    if (!item || !isEquipmentType(item->type)) return;
    const ember::Vec2 slot = slotCentre(item->type - 1);
    if (item->icon) {
        item->icon->setPosition(lastTouchPoint - getPosition());
        addChild(item->icon, 3, item->type + kEquipIconTagBase);
        item->icon->runAction(ember::MoveTo::create(kSlotFlight, slot));
    }
    if (item->iconShadow) {
        item->iconShadow->setOpacity(0);
        item->iconShadow->setPosition(slot);
        addChild(item->iconShadow, 2, item->type + kEquipShadowTagBase);
        item->iconShadow->runAction(ember::FadeIn::create(kSlotFlight));
    }
    if (item->typeIcon) item->typeIcon->setOpacity(0);
}

// Finds icons by tag, 11 to 14 for the four slots, and skips a slot without one. The dragged icon
// was added without such a tag, so it is stopped but not moved.
void UnitStatus::resetEquipIcons()
{
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        ember::Node* icon = getChildByTag(kEquipIconTagBase + 1 + slot);
        if (!icon) continue;
        if (draggedIcon) draggedIcon->stopAllActions();
        icon->setPosition(slotCentre(slot));
        if (ember::Node* shadow = getChildByTag(kEquipShadowTagBase + 1 + slot)) shadow->setOpacity(255);
    }
}

// Changes only the gold; emptying the hand and saving are left to the caller.
void UnitStatus::sellItem(const Item* item)
{
    if (!item) return;
    userData->addGold(item->getSellPrice());
    playPartyEffect(kSaleSound);
}

void UnitStatus::answerItemSale(bool confirmed)
{
    if (!owner || !owner->unitDetail) return;
    UnitDetail* page = owner->unitDetail;
    ItemListLayer* grid = page->itemListLayer;
    if (confirmed) {
        // Copied before the price is credited, so it still holds the gold from before the sale for
        // saveShownUnitAndGold.
        const SaveSlot before = *userData;
        playPartyEffect(kSaleSound);
        sellItem(heldItem);
        owner->showSmokeEffect(owner->detailToScreen(lastTouchPoint));
        // Comes after sellItem, which reads the price from the held item. The item already left
        // its slot or the grid when it was taken in hand, so dropping this copy is what removes
        // it.
        clearDraggedItem();
        owner->saveShownUnitAndGold(before);
    } else if (page->mode == kDetailEquipDrag) {
        rollbackEquipItem();
    } else {
        if (grid) grid->addItem(heldItem, true);
        playPartyEffect(kEquipSound);
        clearDraggedItem();
    }
    if (grid) grid->locked = false;
    page->mode = kDetailIdle;
    parkItemInfo();
    if (page->sellButton) page->sellButton->setScale(1.0f);
    refreshUnitInfo(shownUnit);
    if (confirmed) refreshLevelUpButton();
}
