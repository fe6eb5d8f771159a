#include "game/party/MacroChoices.h"

#include <algorithm>

#include "ember/base/Log.h"
#include "game/model/SkillTable.h"

std::vector<std::int32_t> actionChoices(std::int32_t classId, const std::vector<std::int32_t>& usableActions)
{
    std::vector<std::int32_t> choices;
    for (const std::int32_t code : usableActions) {
        if (!isActionCode(code)) {
            // Codes from 2101 up that name no skill are passed over as a
            // matter of course; anything lower is a damaged list.
            if (code < kFirstSkillAction) ember::log("macro picker: %d is no action; it is not offered", code);
            continue;
        }
        if (code < kFirstSkillId || mayUseSkill(getSkillInfo(code), classId)) choices.push_back(code);
    }
    return choices;
}

FolderLoad loadFolderPairs(const MacroFolder& folder, std::int32_t classId,
                           const std::vector<std::int32_t>& usableActions)
{
    FolderLoad result;
    std::size_t kept = 0;
    for (const auto& [condition, action] : folder.slots) {
        // An empty action keeps nothing of its pair, not even the condition.
        if (action == 0) continue;
        if (!isActionCode(action)) {
            ember::log("macro folder: %d is no action; its pair is not loaded", action);
            continue;
        }
        if (std::find(usableActions.begin(), usableActions.end(), action) == usableActions.end()) {
            result.missingActions.push_back(action);
            continue;
        }
        if (action >= kFirstSkillId) {
            const SkillInfo skill = getSkillInfo(action);
            if (skill.classBound && skill.classId != classId) continue;
        }
        result.pairs[kept++] = {condition, action};
    }
    return result;
}
