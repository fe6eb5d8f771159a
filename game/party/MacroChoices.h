// What a unit may put in its macro slots: the action picker's list, and the
// filter a macro folder passes through when it is loaded onto a unit.
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/MacroCodes.h"
#include "game/save/SaveSlot.h"

// The action picker's codes, in the order of the unit's usable actions: the
// empty action, the plain actions and the skills the class may use (the
// leap strike for both knight classes). Codes that are no action (corrupt
// lists) are left out with a log line.
std::vector<std::int32_t> actionChoices(std::int32_t classId, const std::vector<std::int32_t>& usableActions);

struct FolderLoad
{
    // The pairs kept, packed to the front; (0, 0) after them.
    std::array<MacroPair, 5> pairs{};
    // The actions dropped because the unit lacks them, in pair order: the
    // player is told their names.
    std::vector<std::int32_t> missingActions;
};

// A folder's pairs as a unit of the class with these usable actions may
// hold them. A pair is dropped when its action is not among the usable
// ones (named), when it is a skill bound to another class (silently; the
// leap strike is not kept by the shadow knight here), or when it is no
// action at all (a log line); a pair whose action is empty keeps nothing.
// Conditions are taken as they stand.
FolderLoad loadFolderPairs(const MacroFolder& folder, std::int32_t classId,
                           const std::vector<std::int32_t>& usableActions);
