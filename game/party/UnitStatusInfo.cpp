// What the status panel shows of a unit (its values, special skill and the
// icons of its four equipped items) and of an item (the information box),
// and the item held in the hand.
#include <cstdio>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/StatMath.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"
#include "game/shell/PopupLayer.h"

namespace {

constexpr std::int32_t kNoSkillText = 30001;
const ember::Color3B kUsableColour(160, 241, 131);

struct Grade
{
    std::int32_t text;
    ember::Color3B colour;
};

// The grade text and name colour by the item's level.
Grade gradeOf(std::int32_t level)
{
    switch (level) {
    case 2: return {21298, ember::Color3B(255, 204, 0)};
    case 3: return {21002, ember::Color3B(0, 120, 255)};
    case 4: return {21003, ember::Color3B(0, 225, 37)};
    case 5: return {21037, ember::Color3B(174, 0, 255)};
    case 6: return {21004, ember::Color3B(255, 114, 180)};
    case 7: return {21038, ember::Color3B(255, 114, 0)};
    case 8: return {21005, ember::Color3B(0, 66, 255)};
    case 9: return {21039, ember::Color3B(0, 255, 174)};
    case 10: return {21040, ember::Color3B(216, 255, 0)};
    default: return {21006, ember::Color3B::WHITE};
    }
}

std::int32_t partText(std::int32_t type)
{
    switch (type) {
    case kItemHead: return 21007;
    case kItemBody: return 21008;
    case kItemWeapon: return 21009;
    default: return 21010;
    }
}

// 0 for weapon types without a text.
std::int32_t weaponText(std::int32_t weaponType)
{
    if (weaponType >= 0 && weaponType <= 8) return 21011 + weaponType;
    return weaponType == 9 ? 21036 : 0;
}

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

bool isEquipmentType(std::int32_t type)
{
    return type >= kItemHead && type <= kItemAccessory;
}

} // namespace

std::int32_t UnitStatus::shownDefence(std::int32_t percentBonus, std::int32_t defence)
{
    const double shown = static_cast<double>(percentBonus) + 50.0 * defenceCurve(static_cast<double>(defence));
    return truncateCapped(static_cast<float>(shown));
}

std::int32_t UnitStatus::specialSkillText(std::int32_t specialSkill)
{
    if (specialSkill >= 1 && specialSkill <= 15) return 21019 + specialSkill;
    if (specialSkill == 16) return 21302;
    if (specialSkill >= 17 && specialSkill <= 19) return 21314 + specialSkill;
    return 0;
}

void UnitStatus::setUnit(Unit* unit)
{
    if (!unit) return;
    // The slot tags are the only record of the icons shown.
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        removeChildByTag(kEquipIconTagBase + 1 + slot, true);
        removeChildByTag(kEquipShadowTagBase + 1 + slot, true);
    }
    for (const Item* item : unit->equipment) addEquipIcons(item);
    faceSprite->stopAllActions();
    if (unit->faceAnimation && !unit->faceAnimation->getFrames().empty()) {
        faceSprite->runAction(ember::Animate::create(unit->faceAnimation));
    }
    setLabelText(classNameLabel, unit->className);
    setLabelText(unitNameLabel, unit->name);
    refreshUnitInfo(unit);
    shownUnit = unit;
    refreshLevelUpButton();
}

void UnitStatus::refreshUnitInfo(Unit* unit)
{
    if (!unit) return;
    unit->updateStatus();
    setLabelText(classNameLabel, unit->className);
    setLabelText(classLevelLabel, number(unit->getLevel()));
    setLabelText(unitLevelLabel, number(unit->level));
    setLabelText(hpLabel, number(unit->maxHp));
    setLabelText(attackLabel, number(unit->attack));
    setLabelText(magicLabel, number(unit->magic));
    setLabelText(defenceLabel, number(shownDefence(unit->equipDefence, unit->defence)) + " %");
    setLabelText(magicDefenceLabel, number(shownDefence(unit->equipMagicDefence, unit->magicDefence)) + " %");
    setLabelText(criticalLabel, number(unit->critical));
    setLabelText(speedLabel, number(unit->speed));
    setLabelText(rangeLabel, number(unit->range));
    setLabelText(priceLabel, number(unit->cost));
    const std::int32_t skillText = specialSkillText(unit->getSpecialSkill());
    setLabelText(specialSkillLabel, gameData->getLocalString(skillText != 0 ? skillText : kNoSkillText));
    if (owner && owner->unitDetail) owner->unitDetail->refreshMacroBars(unit);
    refreshLevelUpButton();
}

void UnitStatus::refreshLevelUpButton()
{
    const Unit* unit = shownUnit;
    const bool enabled = unit && unit->level < kMaxUnitLevel && unit->cost <= userData->getGold();
    setButtonActive(levelUpButton, levelUpCaption, enabled);
}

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
    Item* copy = Item::createWithItem(item, true);
    if (!copy || !copy->icon || !copy->iconShadow) return;
    const ember::Vec2 centre = slotCentre(item->type - 1);
    copy->icon->setPosition(centre);
    copy->iconShadow->setPosition(centre);
    addChild(copy->icon, 11, item->type + kEquipIconTagBase);
    addChild(copy->iconShadow, 10, item->type + kEquipShadowTagBase);
    if (copy->typeIcon) copy->typeIcon->setOpacity(0);
}

void UnitStatus::fillItemInfo(const Item* item)
{
    if (!item) return;
    setLabelText(itemNameLabel, item->name);
    const Grade grade = gradeOf(item->level);
    itemNameLabel->setColor(grade.colour);
    std::string requirement = formatTextWithNumbers(gameData->getLocalString(21001), {item->requiredLevel});
    requirement += gameData->getLocalString(grade.text);
    requirement += gameData->getLocalString(partText(item->type));
    if (const std::int32_t weapon = weaponText(item->weaponType); weapon != 0) {
        requirement += gameData->getLocalString(weapon);
    }
    setLabelText(itemRequirementLabel, requirement);

    std::string bonus;
    char line[64];
    const std::pair<const char*, std::int32_t> lines[] = {
        {"HP +%d\n", item->hp},           {"Att +%d\n", item->attack},         {"Mag +%d\n", item->magic},
        {"Def +%d%%\n", item->defence}, {"M-Def +%d%%\n", item->magicDefence}, {"Speed +%d\n", item->speed},
    };
    for (const auto& [format, value] : lines) {
        if (value < 1) continue;
        std::snprintf(line, sizeof line, format, value);
        bonus += line;
    }
    if (const std::int32_t skillText = specialSkillText(item->specialSkill); skillText != 0) {
        bonus += gameData->getLocalString(skillText);
    }
    setLabelText(itemBonusLabel, bonus);

    if (shownUnit) {
        const bool tooLow = shownUnit->level < item->requiredLevel;
        const bool fits = item->weaponType == 0 || item->weaponType == shownUnit->weaponType;
        if (tooLow || !fits) {
            itemNameLabel->setColor(ember::Color3B::RED);
            itemRequirementLabel->setColor(ember::Color3B::RED);
        } else {
            itemRequirementLabel->setColor(kUsableColour);
        }
    }
    setLabelText(itemSellPriceLabel,
                 formatTextWithNumbers(gameData->getLocalString(21035), {item->getSellPrice()}));
    itemInfoBox->setPosition(lastTouchPoint.x - 290.0f, lastTouchPoint.y);
}

void UnitStatus::showItemInfo(const Item* item)
{
    if (!item) return;
    fillItemInfo(item);
    ember::Vec2 at = lastTouchPoint - getPosition() + ember::Vec2(-290.0f, 0.0f);
    if (lastTouchPoint.y > visibleSize.height - 226.0f) at.y -= 226.0f;
    itemInfoBox->setPosition(at);
}

void UnitStatus::takeItemInHand(Item* item)
{
    if (!item) return;
    clearDraggedItem();
    Item* copy = Item::createWithItem(item, true);
    if (!copy) return;
    copy->retain();
    heldItem = copy;
    fillItemInfo(heldItem);
    if (heldItem->icon) {
        heldItem->icon->setPosition(lastTouchPoint);
        heldItem->icon->setScale(1.1f);
        addChild(heldItem->icon, 11);
        draggedIcon = heldItem->icon;
    }
    if (item->unusable) {
        if (draggedIcon) draggedIcon->setColor(ember::Color3B::RED);
        heldItem->unusable = true;
    }
}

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

void UnitStatus::parkItemInfo()
{
    itemInfoBox->setPosition(kParkedInfoBox);
}
