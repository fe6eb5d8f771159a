// A unit's statistics: base values from the class table, level terms,
// equipment, growth and special skills; levels, damage and saved records.
#include <algorithm>
#include <limits>

#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/StatMath.h"
#include "game/model/Unit.h"

namespace {

constexpr std::int32_t kMaxHpOfSmallClasses = 999'999;

// Guards classId - 1 as an index into classLevels for levelUp() and getLevel(): class 1 uses entry
// 0, and ids outside the range have no entry.
bool isPlayerClass(std::int32_t classId)
{
    return classId >= 1 && classId <= kPlayerClassCount;
}

// L x factor in single precision, capped and truncated.
std::int32_t levelTerm(float level, float factor)
{
    // The cap is applied while the value is still a float, so the conversion gets no number above
    // 2e9. Level 10 with factor 8.775 gives 87.75, so 87.
    return truncateCapped(std::min(level * factor, 2e9f));
}

void addCapped(std::int32_t& stat, std::int64_t amount)
{
    // The 64-bit amount widens the sum, so two large values cannot overflow before capAmount()
    // sees them.
    stat = capAmount(stat + amount);
}

// The special skills that raise one statistic by a fifth.
void applySpecialSkill(Unit& unit)
{
    std::int32_t* stat = nullptr;
    switch (unit.specialSkill) {
    case 9:
        stat = &unit.critical;
        break;
    case 17:
        stat = &unit.maxHp;
        break;
    case 18:
        stat = &unit.attack;
        break;
    case 19:
        stat = &unit.magic;
        break;
    default:
        return;
    }
    *stat = truncateCapped(static_cast<float>(*stat) * 1.2f);
}

} // namespace

// Overwrites the statistics with the class's bare values. updateStatus() starts with it, so
// bonuses are added afresh instead of piling up.
void Unit::loadUnitParam()
{
    const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
    maxHp = fullHp = hp = param.hp;
    attack = param.att;
    magic = param.matt;
    range = param.range;
    defence = param.def;
    magicDefence = param.mdef;
    move = param.move;
    speed = currentSpeed = param.speed;
    critical = param.critical;
    ratio = param.ratio;
    cost = param.cost;
    const std::int32_t stars[kStatCount] = {param.star_hp,  param.star_att, param.star_matt, param.star_def,
                                            param.star_mdef, param.star_cri, param.star_speed};
    std::copy(std::begin(stars), std::end(stars), starBonus);
}

// Rebuilds the statistics from classId, level, classLevels, equipment and growthBonus, so it has
// to run after a change to one of these. It also refills the unit's health, discarding damage
// taken.
void Unit::updateStatus()
{
    loadUnitParam();
    const float levelValue = static_cast<float>(level);
    addCapped(maxHp, levelTerm(levelValue, 8.775f));
    // Level terms only raise what the class has at all.
    const std::int32_t attackTerm = levelTerm(levelValue, 0.475f);
    if (attack >= 1) addCapped(attack, attackTerm);
    if (magic >= 1) addCapped(magic, attackTerm);
    const std::int32_t defenceTerm = levelTerm(levelValue, 0.045f);
    if (defence >= 1) addCapped(defence, defenceTerm);
    if (magicDefence >= 1) addCapped(magicDefence, defenceTerm);

    // Uses getLevel(), the class level for a player class, while the terms above use the unit's
    // own level. Class level 10 at ratio 2 adds 305.
    const float costTerm = static_cast<float>(getLevel()) * 15.25f * static_cast<float>(ratio);
    addCapped(cost, costTerm > 2e9f ? kMaxAmount : truncateCapped(costTerm));

    // loadUnitParam() does not reset these two, so without this line each call would add the worn
    // items' defence again.
    equipDefence = equipMagicDefence = 0;
    // The class's own skill unless a worn item brings one: an item taken
    // off takes its skill with it.
    specialSkill = classSpecialSkill;
    for (const Item* item : equipment) addEquipmentBonus(item);

    // Growth keeps its fractions until this point: 0.4 gained on each of three levels makes 1.2
    // and adds 1, where truncating level by level would add 0.
    addCapped(maxHp, truncateCapped(growthBonus[kStatHp]));
    addCapped(attack, truncateCapped(growthBonus[kStatAttack]));
    addCapped(magic, truncateCapped(growthBonus[kStatMagic]));
    addCapped(defence, truncateCapped(growthBonus[kStatDefence]));
    addCapped(magicDefence, truncateCapped(growthBonus[kStatMagicDefence]));
    addCapped(critical, truncateCapped(growthBonus[kStatCritical]));
    addCapped(speed, truncateCapped(growthBonus[kStatSpeed]));
    currentSpeed = speed;

    // Runs after the additions so that the fifth is taken of the whole sum: 1000 becomes 1200. The
    // ceiling for small classes follows and so also holds for the raised value.
    applySpecialSkill(*this);
    if (classId <= 88) maxHp = std::min(maxHp, kMaxHpOfSmallClasses);
    fullHp = hp = maxHp;
}

void Unit::addEquipmentBonus(const Item* item)
{
    if (!item) return;
    if (item->attack >= 1) addCapped(attack, item->attack);
    if (item->magic >= 1) addCapped(magic, item->magic);
    if (item->defence >= 1) addCapped(equipDefence, item->defence);
    if (item->magicDefence >= 1) addCapped(equipMagicDefence, item->magicDefence);
    if (item->hp >= 1) addCapped(maxHp, item->hp);
    if (item->speed >= 1) addCapped(speed, item->speed);
    // Slots are added in order, so the last non-empty one decides.
    if (item->specialSkill >= 1) {
        equipSpecialSkill = specialSkill = item->specialSkill;
    } else {
        specialSkill = classSpecialSkill;
    }
}

// Changes the level and the growth but not the statistics, which follow at the next
// updateStatus().
void Unit::levelUp()
{
    if (level >= kMaxUnitLevel - 1) gameServices().unlockAchievement("level9999");
    level = level >= kMaxUnitLevel ? kMaxUnitLevel : level + 1;
    // Only the player classes have class levels; other units just grow.
    if (isPlayerClass(classId) && classLevels[classId - 1] < std::numeric_limits<std::int32_t>::max()) {
        ++classLevels[classId - 1];
    }
    const UnitParam param = GameData::getInstance()->tables().unitParam(classId);
    // Listed in the order of the kStat indices, by which updateStatus() reads growthBonus;
    // critical stands before speed.
    const float growth[kStatCount] = {param.up_hp,  param.up_att, param.up_matt, param.up_def,
                                      param.up_mdef, param.up_cri, param.up_speed};
    for (int stat = 0; stat < kStatCount; ++stat) growthBonus[stat] += growth[stat];
}

std::int32_t Unit::getLevel() const
{
    return isPlayerClass(classId) ? classLevels[classId - 1] : level;
}

// A negative amount heals: at 50 of 100, an amount of -80 gives 130, cut back to 100.
void Unit::takeDamage(std::int32_t amount)
{
    hp = capAmount(std::int64_t{hp} - amount);
    if (hp < 1) {
        alive = false;
        hp = 0;
        lifeCounter = kFallenLifeCounter;
        if (hpBarBack) hpBarBack->setVisible(false);
        if (icedEffect) icedEffect->setOpacity(0);
    } else if (hp > maxHp) {
        hp = maxHp;
        if (hpBarBack) hpBarBack->setVisible(true);
    }
}

// classId and level are not taken from the record, so they must be set before. updateStatus()
// comes last because it reads the growth, class levels and equipment restored here.
void Unit::loadRecord(const UnitRecord& record)
{
    std::copy(record.classLevels.begin(), record.classLevels.end(), classLevels);
    std::copy(record.growth.begin(), record.growth.end(), growthBonus);
    std::copy(record.conditions.begin(), record.conditions.end(), macroConditions);
    std::copy(record.actions.begin(), record.actions.end(), macroActions);
    killCount = record.killCount;
    learnedSkills = record.skills;
    name = record.name;
    for (int slot = 0; slot < kEquipSlotCount; ++slot) {
        Item* item = Item::createWithRecord(record.equipment[slot], false);
        setEquipment(static_cast<EquipSlot>(slot), item && item->type != kItemNone ? item : nullptr);
    }
    updateStatus();
}
