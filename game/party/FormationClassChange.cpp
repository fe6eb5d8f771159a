// The formation screen's class change: the first press of the class change
// button opens the page of classes, a further press offers the class in
// front, and the confirmed change charges its price, gives the unit the
// class, returns a weapon the class cannot hold, saves and builds the
// screen anew on the same unit's detail view.
#include <algorithm>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationQuestions.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"
#include "game/save/UserData.h"

namespace {

constexpr int kClassPageZOrder = 61;
constexpr std::int32_t kOwnClassText = 30156;
constexpr std::int32_t kNotEnoughGoldText = 21290;
constexpr std::int32_t kChangeQuestionText = 30157;

// The weapon type the class holds; 0 for an id without class data.
std::int32_t classWeaponType(std::int32_t classId)
{
    const ClassData* data = findClassData(classId);
    return data ? data->weaponType : 0;
}

} // namespace

void FormationScene::setClassChangeButtonEnabled(bool enabled)
{
    setButtonActive(classChangeButton, classChangeLabel, enabled);
}

void FormationScene::openClassChangePage()
{
    const Unit* unit = unitStatus->shownUnit;
    if (!unit) return;
    if (unitDetail->classChangeLayer) {
        removeChild(unitDetail->classChangeLayer, true);
        unitDetail->classChangeLayer = nullptr;
    }
    const float w = visibleSize.width;
    dischargeButton->stopAllActions();
    dischargeButton->setPosition(20.0f - w / 2, 10.0f);
    dischargeButton->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.05f), ember::MoveTo::create(0.3f, ember::Vec2(-300.0f - w / 2, 10.0f))));

    ClassChangeLayer* page = ClassChangeLayer::create();
    if (!page) {
        ember::log("formation: the class change page could not be built");
        return;
    }
    unitDetail->classChangeLayer = page;
    page->owner = unitDetail;
    page->unitClassId = unit->classId;
    std::copy(std::begin(unit->classLevels), std::end(unit->classLevels), page->classLevels.begin());
    page->createClassUnits();
    page->setPosition(0.0f, 1200.0f);
    addChild(page, kClassPageZOrder);
    page->runAction(ember::MoveTo::create(0.3f, ember::Vec2::ZERO));
    unitDetail->mode = kDetailClassChange;
}

void FormationScene::offerClassChange()
{
    const ClassChangeLayer* page = unitDetail->classChangeLayer;
    const Unit* unit = unitDetail->unit;
    if (!page || !page->selectedUnit || !unit) return;
    const std::int32_t offered = page->selectedUnit->classId;
    if (offered == unit->classId) {
        showToast(gameData->getLocalString(kOwnClassText), kNoticeSeconds);
        return;
    }
    if (static_cast<double>(page->price) > userData->getGold()) {
        showToast(gameData->getLocalString(kNotEnoughGoldText), kNoticeSeconds);
        return;
    }
    showYesNoPopup(formatText(gameData->getLocalString(kChangeQuestionText), {page->price, getClassName(offered)}),
                   kClassChangeTag);
}

void FormationScene::changeClass()
{
    Unit* unit = unitDetail->unit;
    const ClassChangeLayer* page = unitDetail->classChangeLayer;
    ItemListLayer* grid = unitDetail->itemListLayer;
    if (!unit || !page || !page->selectedUnit || !grid) return;
    const std::int32_t newClass = page->selectedUnit->classId;
    Item* weapon = unit->equipment[kSlotWeapon];
    const bool weaponReturns = weapon && weapon->weaponType != classWeaponType(newClass);
    // The save keeps 250 inventory items: a weapon that would be the 251st
    // stops the change before anything is charged.
    if (weaponReturns && !grid->hasRoomFor(1)) {
        ember::log("formation: no room in the inventory for the weapon of unit %d; its class stays", unit->unitId);
        showToast(gameData->getLocalString(kInventoryFullText), kNoticeSeconds);
        return;
    }
    const SaveSlot before = *userData;
    userData->addGold(-static_cast<double>(page->price));
    // The class levels stay: the unit's class level becomes its level in
    // the new class.
    unit->classId = newClass;
    if (weaponReturns) {
        grid->addItem(weapon, false);
        unit->setEquipment(kSlotWeapon, nullptr);
    }
    grid->writeInventory();
    unit->removeInvalidMacros(newClass);
    userData->updateUnitRecord(*unit);
    userData->refreshFormationClasses();
    if (!saveGoldChange(before)) return;
    gameServices().unlockAchievement("firstClassChange");
    rebuildScreen();
}
