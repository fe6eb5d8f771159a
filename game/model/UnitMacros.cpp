// A unit's five macro slots: recommended macros, reset and the clean-up
// after a class change.
#include <algorithm>

#include "game/model/MacroCodes.h"
#include "game/model/Unit.h"

// The player's path filters the list into `chosen` first and then writes all five slots, so
// nothing of the former macros remains. The other path writes straight into the slots.
void Unit::setBestMacros(const std::vector<std::int32_t>& ownedMacroCodes)
{
    const std::vector<MacroPair>& list = recommendedMacros(classId);
    if (side != kSidePlayer || classId > kPlayerClassCount) {
        // Enemies and monsters take the list as it stands, group codes
        // turned into their representative; later slots stay.
        const std::size_t count = std::min<std::size_t>(list.size(), kMacroSlotCount);
        for (std::size_t slot = 0; slot < count; ++slot) {
            macroConditions[slot] = getGroupCode(list[slot].first);
            macroActions[slot] = list[slot].second;
        }
        return;
    }
    std::vector<MacroPair> chosen;
    for (const auto& [condition, action] : list) {
        if (action < kFirstSkillAction) {
            // The basic attack always gets the nearest enemy as its condition, whatever the list
            // pairs it with. Other actions below the first skill are dropped.
            if (action == kActionBasicAttack) chosen.emplace_back(kConditionNearestEnemy, kActionBasicAttack);
            continue;
        }
        const std::int32_t resolved = resolveMacroCode(condition, ownedMacroCodes);
        const bool learned = std::find(learnedSkills.begin(), learnedSkills.end(), action) != learnedSkills.end();
        // Dropped pairs leave no gap: if the second of three skills is not learned, the first and
        // third fill slots 0 and 1, and slots 2 to 4 become 0. Pairs beyond the fifth are cut off.
        if (resolved != 0 && learned) chosen.emplace_back(resolved, action);
    }
    for (std::size_t slot = 0; slot < kMacroSlotCount; ++slot) {
        const MacroPair pair = slot < chosen.size() ? chosen[slot] : MacroPair{0, 0};
        macroConditions[slot] = pair.first;
        macroActions[slot] = pair.second;
    }
}

void Unit::resetMacros()
{
    for (int slot = 0; slot < kMacroSlotCount; ++slot) macroConditions[slot] = macroActions[slot] = 0;
    macroConditions[0] = kConditionNearestEnemy;
    macroActions[0] = kActionBasicAttack;
}

void Unit::removeInvalidMacros(std::int32_t newClassId)
{
    // Collected apart from the slots, so that packing cannot overwrite a slot not yet read. Only
    // removed skills close up: attack, barred skill, empty, allowed skill, empty becomes attack,
    // empty, allowed skill, empty, empty.
    std::vector<MacroPair> kept;
    for (int slot = 0; slot < kMacroSlotCount; ++slot) {
        const MacroPair pair{macroConditions[slot], macroActions[slot]};
        if (pair.second < kFirstSkillAction) {
            // Plain actions and empty slots always stay.
            kept.push_back(pair);
            continue;
        }
        if (mayUseSkill(getSkillInfo(pair.second), newClassId)) kept.push_back(pair);
    }
    for (std::size_t slot = 0; slot < kMacroSlotCount; ++slot) {
        const MacroPair pair = slot < kept.size() ? kept[slot] : MacroPair{0, 0};
        macroConditions[slot] = pair.first;
        macroActions[slot] = pair.second;
    }
}
