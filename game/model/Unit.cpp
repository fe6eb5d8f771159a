/*
 * Creates a fighter, wipes it to a blank state and lets go of what it holds. init resets the
 * fields, applies the class constants and then builds the sprites, in that order because each step
 * reads what the one before has set. The release helpers null each pointer they release, so reset
 * and the destructor can both run them on a unit that holds nothing. The remaining methods are
 * small rules on attack credit, validity, skills and worn items.
 */
#include "game/model/Unit.h"

#include <new>

#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"

Unit* Unit::create(std::int32_t classId, std::int32_t side, std::int32_t unitId, const ember::Vec2& position,
                   std::int32_t level, bool listMode)
{
    auto* unit = new (std::nothrow) Unit();
    if (unit && unit->init(classId, side, unitId, position, level, listMode)) {
        unit->autorelease();
        return unit;
    }
    delete unit;
    return nullptr;
}

Unit::Unit() = default;

Unit::~Unit()
{
    removeAllChildren();
    releaseAnimations();
    releaseSelectShadow();
    releaseMount();
}

void Unit::releaseMount()
{
    // Must run before reset overwrites `battle`, or the retained mount would be lost without its
    // release.
    if (battle.mount) battle.mount->release();
    battle.mount = nullptr;
}

bool Unit::init(std::int32_t newClassId, std::int32_t newSide, std::int32_t newUnitId, const ember::Vec2& position,
                std::int32_t newLevel, bool newListMode)
{
    if (!Node::init()) return false;
    reset(newClassId, newSide, newUnitId, position, newLevel, newListMode);
    setClassData();
    if (classId == kTurretClassId) {
        createTurretSprites();
    } else {
        createSprites();
    }
    // The large bosses stand on a larger shadow.
    if ((classId >= 89 && classId <= 94) || classId == 96) selectShadow->setScale(1.5f);
    endedBuffs.clear();
    return true;
}

void Unit::reset(std::int32_t newClassId, std::int32_t newSide, std::int32_t newUnitId, const ember::Vec2& position,
                 std::int32_t newLevel, bool newListMode)
{
    // A second init starts from nothing.
    removeAllChildren();
    // This also empties the equipment slots and the target and buff lists.
    releaseAnimations();
    releaseSelectShadow();
    // These pointed at children just removed, which may no longer exist.
    sprite = hpBar = hpBarBack = icedEffect = nullptr;
    joinMark = nullptr;

    for (int slot = 0; slot < kMacroSlotCount; ++slot) macroConditions[slot] = macroActions[slot] = 0;
    name.clear();
    setPosition(position);
    side = newSide;
    unitId = newUnitId;
    classId = newClassId;
    level = newLevel;
    listMode = newListMode;

    facing = -1;
    // Starting values only; the sprite builders end with updateStatus, which recomputes the
    // statistics.
    maxHp = hp = 100;
    range = 1;
    speed = currentSpeed = 8;
    alive = skillsEnabled = true;
    valid = joined = false;
    skillToggle = nullptr;
    lifeCounter = 0;
    killCount = currentAction = weaponType = 0;
    equipDefence = equipMagicDefence = 0;
    specialSkill = classSpecialSkill = equipSpecialSkill = 0;
    for (std::int32_t& classLevel : classLevels) classLevel = 0;
    for (int stat = 0; stat < kStatCount; ++stat) {
        growthBonus[stat] = 0;
        starBonus[stat] = 0;
    }
    for (float& delay : skillAnimationDelays) delay = 0.032f;
    lastAttacker = owner = nullptr;
    releaseMount();
    battle = UnitBattleState{};
    learnedSkills.clear();
    classSkills.clear();
}

bool Unit::isValid() const
{
    // reset lowers `valid`, so a fresh unit fails here until it is raised. A unit id of 9999 fails
    // and 10000 passes.
    return classId >= 1 && classId <= 1000 && valid && unitId > 9999;
}

void Unit::setLastAttacker(Unit* attacker)
{
    // Follows one link only: the owner of an owner is not looked up. Null clears the record.
    lastAttacker = attacker && attacker->owner ? attacker->owner : attacker;
}

float Unit::getDistanceToOwner() const
{
    if (!owner) return 10000.0f;
    return getPosition().distance(owner->getPosition());
}

std::int32_t Unit::getSpecialSkill()
{
    const Item* accessory = equipment[kSlotAccessory];
    if (accessory && accessory->specialSkill != 0) {
        equipSpecialSkill = accessory->specialSkill;
        return equipSpecialSkill;
    }
    return classSpecialSkill;
}

void Unit::setEquipment(EquipSlot slot, Item* item)
{
    if (equipment[slot] == item) return;
    // A null item just empties the slot, which is how releaseAnimations drops the equipment.
    if (item) item->retain();
    if (equipment[slot]) equipment[slot]->release();
    equipment[slot] = item;
}

void Unit::toggleSkillsEnabled()
{
    if (!skillToggle) return;
    playClickSound();
    skillsEnabled = !skillsEnabled;
}

void Unit::releaseSelectShadow()
{
    // The shadow is not added as a child, so removeAllChildren does not cover it.
    if (selectShadow) selectShadow->release();
    selectShadow = nullptr;
}
