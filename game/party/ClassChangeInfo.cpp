// What the class change page shows of the class in front: stars, values,
// weapon, special skill, the unit's level in it, its price, its skills and
// the condition that opens it while locked.
#include <string>

#include "ember/2d/Sprite.h"
#include "game/model/ClassUnlock.h"
#include "game/model/GameData.h"
#include "game/model/StatusTexts.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/UnitDetail.h"

namespace {

const ember::Color3B kSkillNameColour(133, 225, 255);
constexpr std::int32_t kOwnClassSkillText = 21249;
constexpr std::int32_t kAnyClassSkillText = 21011;
// Weapon types 1 to 10 count up from this id: type 3 shows text 21252.
constexpr std::int32_t kFirstWeaponText = 21250;
constexpr std::int32_t kLockedText = 30132;
constexpr float kOffScreenY = 2000.0f;

// The text of the condition that opens a class; 0 for the two classes
// every unit has.
std::int32_t openConditionText(std::int32_t classId)
{
    // The texts of classes 3 to 7 follow no regular order and are listed one by one; from 8 on the
    // id follows the class, so class 8 gives 30138.
    switch (classId) {
    case 3: return 30135;
    case 4: return 30133;
    case 5: return 30134;
    case 6: return 30137;
    case 7: return 30136;
    default: return classId >= 8 && classId <= kPlayerClassCount ? 30130 + classId : 0;
    }
}

} // namespace

// Refreshes the page for selectedUnit, which createClassUnits() and rotate() set before calling
// this. With no owner, unit or selection it returns early and the old values stay.
void ClassChangeLayer::updateClassInfo()
{
    if (!owner || !owner->unit || !selectedUnit) return;
    const std::int32_t classId = selectedUnit->classId;
    const std::int32_t level = levelIn(classId);
    setLabelText(levelLabel, std::to_string(level));
    setLabelText(classNameLabel, getClassName(classId));

    const UnitParam param = gameData->tables().unitParam(classId);
    // Speed before critical, unlike the record.
    const std::int32_t ratings[kStarRows] = {param.star_hp,  param.star_att,   param.star_matt, param.star_def,
                                             param.star_mdef, param.star_speed, param.star_cri};
    for (int row = 0; row < kStarRows; ++row) {
        for (int j = 0; j < kStarsPerRow; ++j) {
            // A rating of 3 shows stars 0, 1 and 2; one above kStarsPerRow just fills the row, and
            // zero hides it.
            stars[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)]->setVisible(j < ratings[row]);
        }
    }
    setLabelText(ratioLabel, std::to_string(param.ratio));
    setLabelText(rangeLabel, std::to_string(param.range));
    const std::int32_t weapon = selectedUnit->weaponType;
    // A type outside the range clears the label, so the previous class's weapon does not linger.
    setLabelText(weaponLabel, weapon >= 1 && weapon <= 10 ? gameData->getLocalString(kFirstWeaponText + weapon - 1)
                                                           : std::string());
    setLabelText(specialSkillLabel, gameData->getLocalString(shownSpecialSkillText(selectedUnit->classSpecialSkill)));

    price = getClassChangePrice(classId, level);
    setLabelText(priceLabel, std::to_string(price));
    showSkillBoxes(selectedUnit, level);
    setOpenCondition(classId);
    // The button belongs to the owner's owner, not to this page. Level 0 means the class is still
    // locked, which disables it.
    if (owner->owner) owner->owner->setClassChangeButtonEnabled(level >= 1);
}

// Fills the fixed set of boxes from the unit's class skills; skills beyond the last box are not
// shown.
void ClassChangeLayer::showSkillBoxes(const Unit* unit, std::int32_t level)
{
    for (std::size_t i = 0; i < skillBoxes.size(); ++i) {
        ember::Sprite* box = skillBoxes[i];
        if (i >= unit->classSkills.size()) {
            // Off the screen, keeping its old texts.
            box->setPositionY(kOffScreenY);
            continue;
        }
        const SkillInfo& skill = unit->classSkills[i];
        // Brings back a box that an earlier class with fewer skills had sent off the screen.
        box->setPosition(skillBoxPlaces[i]);
        setLabelText(skillNameLabels[i], "Lv." + std::to_string(skill.requiredLevel) + " " + skill.name);
        // Red marks a skill whose required level the unit has not reached in this class.
        skillNameLabels[i]->setColor(level < skill.requiredLevel ? ember::Color3B::RED : kSkillNameColour);
        const std::string user =
            skill.classBound
                ? formatText(gameData->getLocalString(kOwnClassSkillText), {getClassName(skill.classId)})
                : gameData->getLocalString(kAnyClassSkillText);
        setLabelText(skillEtherLabels[i], skillCostLine(skill.etherCost, user));
        setLabelText(skillTextLabels[i], skill.description);
    }
}

// Uses the same threshold, level 1, as updateClassInfo() does for the button, so the lock box and
// the button agree.
void ClassChangeLayer::setOpenCondition(std::int32_t classId)
{
    if (levelIn(classId) >= 1) {
        setLabelText(conditionLabel, std::string());
        // The box is moved out of view rather than hidden; the locked branch below moves it back.
        lockBox->setPosition(visibleSize.width / 2, kOffScreenY);
        return;
    }
    lockBox->setPosition(visibleSize.width / 2, visibleSize.height / 2 + kLockBoxRise);
    std::string text = gameData->getLocalString(kLockedText);
    if (const std::int32_t condition = openConditionText(classId); condition != 0) {
        text += gameData->getLocalString(condition);
    }
    setLabelText(conditionLabel, text);
}
