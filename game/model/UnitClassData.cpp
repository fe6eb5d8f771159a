// Applying a class's constants to a unit.
#include "game/model/GameData.h"
#include "game/model/Unit.h"

// Needs the class id, list mode and animation delays that reset sets. classKey is assigned before
// the animations are built, because their sheet and frame names are made from it.
void Unit::setClassData()
{
    const ClassData* data = findClassData(classId);
    if (!data) return;
    className = data->nameText != 0 ? GameData::getInstance()->getLocalString(data->nameText) : data->fixedName;
    classKey = data->key;
    weaponType = data->weaponType;
    attackKind = data->attackKind;
    magicBasicAttack = data->magicBasicAttack;
    classSpecialSkill = specialSkill = data->specialSkill;
    classKind = data->kind;
    classSkills.clear();
    for (std::int32_t skill : data->skills) {
        // Zero marks an empty place in the class's skill list.
        if (skill != 0) classSkills.push_back(getSkillInfo(skill));
    }

    const SkillAnimationSet& animations = data->animations;
    for (int slot = 0; slot < 4; ++slot) {
        // One bit for each slot: a value of 5 (binary 101) builds slots 0 and 2.
        if (animations.slots & (1u << slot)) loadSkillAnimation(slot, 8);
    }
    if (animations.splitSheet >= 0) {
        loadSkillAnimation3(animations.splitSheet, 4);
        loadSkillAnimation4(animations.splitSheet, 4);
    }
    if (animations.knightSet) loadKnightSkillAnimations();
}
