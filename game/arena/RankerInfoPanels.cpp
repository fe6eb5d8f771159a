// Another player's details: the unit panel, the macro panel, the equipment
// icons and the item panel of the selected unit.
#include <algorithm>

#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/StatusTexts.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/ui/MacroLabels.h"

namespace {

constexpr std::int32_t kTextSellPrice = 21035;
const ember::Color3B kFitColor(160, 241, 131);

// The icon's tags on the layer by part: the picture, then its shadow.
int iconTag(std::int32_t part) { return part + 10; }
// With parts 1 to 4 the pictures take tags 11 to 14 and the shadows 21 to 24, so the two ranges do
// not meet.
int shadowTag(std::int32_t part) { return part + 20; }

// Adding and removing icons both pass through this test, so null entries and items of other types
// are skipped the same way in both.
bool isEquipment(const Item* item)
{
    return item && item->type >= kItemHead && item->type <= kItemAccessory;
}

std::string text(std::int32_t id)
{
    return GameData::getInstance()->getLocalString(id);
}

} // namespace

void RankerInfoLayer::selectUnit(Unit* unit)
{
    if (!unit) return;
    // The old icons go before the new ones come: tags depend on the part, not on the unit, so
    // removing them afterwards could take the new unit's icons away.
    if (selectedUnit) {
        for (Item* item : selectedUnit->equipment) removeItemIcon(item);
    }
    for (Item* item : unit->equipment) addItemIcon(item);
    // Stopped first, so that no animation still running on the sprite replaces the frame chosen
    // below.
    faceSprite->stopAllActions();
    // A unit without a face picture (the sheets lack it) shows no face
    // rather than the face of the unit selected before.
    ember::SpriteFrame* face = nullptr;
    if (unit->faceAnimation && !unit->faceAnimation->getFrames().empty()) {
        face = unit->faceAnimation->getFrames().at(0)->getSpriteFrame();
    }
    if (face) faceSprite->setSpriteFrame(face);
    faceSprite->setVisible(face != nullptr);
    setLabelText(classNameLabel, unit->className);
    setLabelText(unitNameLabel, unit->name);
    showUnitStatus(unit);
    // Kept for later calls: the next selection clears this unit's icons, and showItemInfo judges
    // items against it.
    selectedUnit = unit;
}

void RankerInfoLayer::showUnitStatus(Unit* unit)
{
    if (!unit) return;
    // Must run before the labels are filled, since they read the unit's figures as this call
    // leaves them.
    unit->updateStatus();
    setLabelText(classNameLabel, unit->className);
    // getLevel() gives the class level here, while the field `level` below is the one mayWear
    // compares with an item's requirement.
    setLabelText(classLevelLabel, std::to_string(unit->getLevel()));
    setLabelText(levelLabel, std::to_string(unit->level));
    setLabelText(hpLabel, std::to_string(unit->maxHp));
    setLabelText(attackLabel, std::to_string(unit->attack));
    setLabelText(magicLabel, std::to_string(unit->magic));
    setLabelText(defenceLabel, defencePercentText(unit->defence, unit->equipDefence));
    setLabelText(magicDefenceLabel, defencePercentText(unit->magicDefence, unit->equipMagicDefence));
    setLabelText(criticalLabel, std::to_string(unit->critical));
    setLabelText(speedLabel, std::to_string(unit->speed));
    setLabelText(rangeLabel, std::to_string(unit->range));
    setLabelText(passiveLabel, text(shownSpecialSkillText(unit->getSpecialSkill())));
    showUnitMacros(unit);
}

void RankerInfoLayer::showUnitMacros(Unit* unit)
{
    if (!unit) return;
    // Labels, macros and plates share the index i. The labels set the count, so the unit's two
    // macro arrays must hold at least five entries.
    for (std::size_t i = 0; i < conditionLabels.size(); ++i) {
        // An empty half's dark grey word on its pale plate.
        const std::int32_t condition = unit->macroConditions[i];
        const std::int32_t action = unit->macroActions[i];
        showMacroCondition(conditionLabels[i], condition, emptyConditionPlates[i]);
        showMacroAction(actionLabels[i], action, emptyActionPlates[i]);
    }
}

void RankerInfoLayer::showItemInfo(Item* item)
{
    // Without a selected unit there is nobody to judge the item against, so the panel's texts stay
    // as they were.
    if (!item || !selectedUnit) return;
    setLabelText(itemNameLabel, item->name);
    // Set on each call, which also clears the red an earlier item may have left; the red below
    // replaces it when the unit may not wear this item.
    itemNameLabel->setColor(getItemGradeColour(item->level));
    setLabelText(itemInfoLabel, getItemRequirementText(*item));
    setLabelText(itemStatLabel, getItemStatsText(*item));
    if (mayWear(*item, *selectedUnit)) {
        itemInfoLabel->setColor(kFitColor);
    } else {
        itemNameLabel->setColor(ember::Color3B::RED);
        itemInfoLabel->setColor(ember::Color3B::RED);
    }
    setLabelText(sellPriceLabel, formatText(text(kTextSellPrice), {TextValue(std::int64_t{item->getSellPrice()})}));
}

// Does not clear the slot itself; selectUnit does so through removeItemIcon before adding.
void RankerInfoLayer::addItemIcon(Item* item)
{
    if (!isEquipment(item)) return;
    // The copy's icon nodes stay on the layer after the copy goes.
    Item* copy = Item::createWithItem(item, true);
    // Picture and shadow appear together or not at all.
    if (!copy || !copy->icon || !copy->iconShadow) return;
    const ember::Vec2 slot = equipmentSlot(item->type);
    copy->icon->setPosition(slot);
    addChild(copy->icon, 11, iconTag(item->type));
    copy->iconShadow->setPosition(slot);
    // Order 10 keeps the shadow beneath the picture, which stands at 11.
    addChild(copy->iconShadow, 10, shadowTag(item->type));
    if (copy->typeIcon) copy->typeIcon->setOpacity(0);
}

// Needs only the item's part, because the icons shown belong to a copy and are found again by tag.
void RankerInfoLayer::removeItemIcon(Item* item)
{
    if (!isEquipment(item)) return;
    removeChildByTag(iconTag(item->type));
    removeChildByTag(shadowTag(item->type));
}
