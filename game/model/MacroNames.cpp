/*
 * Finds the text that names a macro code by searching runs of consecutive codes.
 * getMacroDisplayName tries the skill table first for skill codes and otherwise goes through
 * getMacroName, which localises the id from getMacroNameText. Whatever finds no name ends at the
 * empty slot's text.
 */
#include "game/model/MacroNames.h"

#include "game/model/GameData.h"
#include "game/model/SkillTable.h"

namespace {

constexpr std::int32_t kEmptySlotText = 30001;

// Consecutive codes named by consecutive texts. Several families are not
// numbered in one run of texts, so they take several runs.
struct NameRun
{
    std::int32_t firstCode;
    std::int32_t lastCode;
    std::int32_t firstText;
};

constexpr NameRun kNameRuns[] = {
    {0, 0, kEmptySlotText}, {1101, 1107, 30002}, {1108, 1112, 30161}, {1201, 1230, 30009},
    {1301, 1310, 30039},    {1311, 1311, 30158}, {1312, 1321, 30049}, {1322, 1322, 30159},
    {1323, 1323, 30059},    {1324, 1325, 30185}, {1401, 1437, 30060}, {1438, 1442, 30176},
    {1501, 1502, 30097},    {1503, 1506, 30166}, {1507, 1507, 30175}, {1601, 1602, 30099},
    {1603, 1603, 30170},    {1604, 1604, 30181}, {1605, 1606, 30171}, {1607, 1608, 30183},
    {1701, 1702, 30101},    {1703, 1703, 30107}, {1704, 1704, 30187}, {2001, 2004, 30103},
};

} // namespace

std::int32_t getMacroNameText(std::int32_t code)
{
    for (const NameRun& run : kNameRuns) {
        // Code 1110 lies in the run 1108 to 1112 and gives 30161 + 2 = 30163.
        if (code >= run.firstCode && code <= run.lastCode) return run.firstText + (code - run.firstCode);
    }
    return kEmptySlotText;
}

std::string getMacroName(std::int32_t code)
{
    return GameData::getInstance()->getLocalString(getMacroNameText(code));
}

std::string getMacroDisplayName(std::int32_t code)
{
    if (code >= kFirstSkillId) {
        const SkillInfo skill = getSkillInfo(code);
        // An invalid skill falls through to the runs, which stop at 2004, and so shows as an empty
        // slot.
        if (!skill.invalid) return skill.name;
    }
    return getMacroName(code);
}
