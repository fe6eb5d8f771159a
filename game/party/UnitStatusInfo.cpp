// What the status panel shows of a unit (its values, special skill and the
// icons of its four equipped items) and of an item (the information box),
// and the item held in the hand.
#include <algorithm>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/StatusTexts.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/ui/ArtNodes.h"
#include "game/ui/PopupLayer.h"

namespace {

const ember::Color3B kUsableColour(160, 241, 131);

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

bool isEquipmentType(std::int32_t type)
{
    return type >= kItemHead && type <= kItemAccessory;
}

} // namespace

void UnitStatus::setUnit(Unit* unit)
{
    if (!unit) return;
    // The levels a hold bought belong to the unit shown until now.
    if (unit != shownUnit) saveBoughtLevels();
    // The slot tags are the only record of the icons shown.
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        // Slot 0 has the tags 11 and 21, slot 3 the tags 14 and 24. Old icons must go first,
        // because adding new ones does not replace those under the same tag.
        removeChildByTag(kEquipIconTagBase + 1 + slot, true);
        removeChildByTag(kEquipShadowTagBase + 1 + slot, true);
    }
    // Empty slots are null here, and addEquipIcons passes over them.
    for (const Item* item : unit->equipment) addEquipIcons(item);
    faceSprite->stopAllActions();
    if (unit->faceAnimation && !unit->faceAnimation->getFrames().empty()) {
        faceSprite->runAction(ember::Animate::create(unit->faceAnimation));
    }
    setLabelText(classNameLabel, unit->className);
    setLabelText(unitNameLabel, unit->name);
    refreshUnitInfo(unit);
    shownUnit = unit;
    // The call inside refreshUnitInfo still judged the unit shown before, as shownUnit changes
    // only after it. This one sets the button for the new unit.
    refreshLevelUpButton();
}

void UnitStatus::refreshUnitInfo(Unit* unit)
{
    if (!unit) return;
    // Must come first: the labels below show the fields as this call leaves them.
    unit->updateStatus();
    setLabelText(classNameLabel, unit->className);
    // The class's level comes from getLevel() and the unit's own from the level field; the two are
    // not interchangeable.
    setLabelText(classLevelLabel, number(unit->getLevel()));
    setLabelText(unitLevelLabel, number(unit->level));
    setLabelText(hpLabel, number(unit->maxHp));
    setLabelText(attackLabel, number(unit->attack));
    setLabelText(magicLabel, number(unit->magic));
    setLabelText(defenceLabel, defencePercentText(unit->defence, unit->equipDefence));
    setLabelText(magicDefenceLabel, defencePercentText(unit->magicDefence, unit->equipMagicDefence));
    setLabelText(criticalLabel, number(unit->critical));
    setLabelText(speedLabel, number(unit->speed));
    setLabelText(rangeLabel, number(unit->range));
    setLabelText(priceLabel, number(unit->cost));
    setLabelText(specialSkillLabel, gameData->getLocalString(shownSpecialSkillText(unit->getSpecialSkill())));
    if (owner && owner->unitDetail) owner->unitDetail->refreshMacroBars(unit);
    refreshLevelUpButton();
}

// Judges shownUnit, not the unit last passed to refreshUnitInfo, and needs a fresh call whenever
// gold, level or price changes. A price equal to the gold is enough: 500 gold buys a level for
// 500. Without a unit the button is off.
void UnitStatus::refreshLevelUpButton()
{
    const Unit* unit = shownUnit;
    const bool enabled = unit && unit->level < kMaxUnitLevel && unit->cost <= userData->getGold();
    setButtonActive(levelUpButton, levelUpCaption, enabled);
}

// Goes by the item's type alone: for type 3 it removes whatever has the tags 13 and 23, even if
// the icons were made from another copy of the item.
void UnitStatus::removeEquipIcons(const Item* item)
{
    if (!item) return;
    removeChildByTag(item->type + kEquipIconTagBase, true);
    removeChildByTag(item->type + kEquipShadowTagBase, true);
}

void UnitStatus::addEquipIcons(const Item* item)
{
    // Only the four equipment types have a slot.
    if (!item || !isEquipmentType(item->type)) return;
    // The panel shows the icons of its own copy, so the nodes of the unit's item are left alone
    // and removing the panel's icons later does not touch them.
    Item* copy = Item::createWithItem(item, true);
    if (!copy || !copy->icon || !copy->iconShadow) return;
    const ember::Vec2 centre = slotCentre(item->type - 1);
    copy->icon->setPosition(centre);
    copy->iconShadow->setPosition(centre);
    addChild(copy->icon, 11, item->type + kEquipIconTagBase);
    addChild(copy->iconShadow, 10, item->type + kEquipShadowTagBase);
    if (copy->typeIcon) copy->typeIcon->setOpacity(0);
}

// The name first gets the colour of its grade, which red then replaces when the shown unit may not
// wear the item. With no unit shown, the requirement keeps the colour it had.
void UnitStatus::fillItemInfo(const Item* item)
{
    if (!item) return;
    setLabelText(itemNameLabel, item->name);
    itemNameLabel->setColor(getItemGradeColour(item->level));
    setLabelText(itemRequirementLabel, getItemRequirementText(*item));
    setLabelText(itemBonusLabel, getItemStatsText(*item));
    if (shownUnit) {
        if (mayWear(*item, *shownUnit)) {
            itemRequirementLabel->setColor(kUsableColour);
        } else {
            itemNameLabel->setColor(ember::Color3B::RED);
            itemRequirementLabel->setColor(ember::Color3B::RED);
        }
    }
    setLabelText(itemSellPriceLabel,
                 formatTextWithNumbers(gameData->getLocalString(21035), {item->getSellPrice()}));
    // A first position from the raw screen point; showItemInfo and followFinger replace it with
    // one in panel coordinates.
    itemInfoBox->setPosition(lastTouchPoint.x - 290.0f, lastTouchPoint.y);
}

void UnitStatus::showItemInfo(const Item* item)
{
    if (!item) return;
    fillItemInfo(item);
    ember::Vec2 at = lastTouchPoint - getPosition() + ember::Vec2(-290.0f, 0.0f);
    // The same rule as in followFinger, so the box does not jump when a drag starts: on a screen
    // 640 high it is shifted once the finger is above y 414.
    if (lastTouchPoint.y > visibleSize.height - 226.0f) at.y -= 226.0f;
    itemInfoBox->setPosition(at);
}

// Holds a copy, so the caller still has to take the original out of its slot or list. If the copy
// fails, the hand is left empty.
void UnitStatus::takeItemInHand(Item* item)
{
    if (!item) return;
    // Never two in the hand: one still there goes back first.
    stowHeldItem();
    Item* copy = Item::createWithItem(item, true);
    if (!copy) return;
    // The hand's own reference, given up by the release in clearDraggedItem or rollbackEquipItem.
    copy->retain();
    heldItem = copy;
    fillItemInfo(heldItem);
    if (heldItem->icon) {
        heldItem->icon->setPosition(lastTouchPoint);
        heldItem->icon->setScale(1.1f);
        // Added without a slot tag, so lookups and removals by slot tag pass over the dragged
        // icon.
        addChild(heldItem->icon, 11);
        draggedIcon = heldItem->icon;
    }
    if (item->unusable) {
        if (draggedIcon) draggedIcon->setColor(ember::Color3B::RED);
        // dropInventoryItem reads this mark from the copy and sends such an item back to the list
        // instead of equipping it.
        heldItem->unusable = true;
    }
}

// Discards the hand's copy without putting it anywhere, so callers must first have stored,
// equipped or sold the item. Calling it with an empty hand is harmless, and the cleared
// draggedSlot turns a later rollback into a no-op.
void UnitStatus::clearDraggedItem()
{
    if (draggedIcon) {
        removeChild(draggedIcon, true);
        draggedIcon = nullptr;
    }
    if (heldItem) {
        heldItem->release();
        heldItem = nullptr;
    }
    draggedSlot = 0;
}

// The box is moved away, not hidden, and keeps its texts; the next fillItemInfo or followFinger
// brings it back.
void UnitStatus::parkItemInfo()
{
    itemInfoBox->setPosition(kParkedInfoBox);
}
