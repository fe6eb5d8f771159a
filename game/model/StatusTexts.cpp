/*
 * Turns the numbers of items and units into the text ids, strings and colours the panels show, and
 * tests whether an item fits a unit. The lookups map a level, type or skill to a text id, with 0
 * standing for no text, and GameData supplies the words. The item texts are then joined without
 * separators, so any line break comes from the parts themselves.
 */
#include "game/model/StatusTexts.h"

#include <cstdio>
#include <string>

#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/StatMath.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"

namespace {

constexpr std::int32_t kTextNoSpecialSkill = 30001;

struct Grade
{
    std::int32_t text;
    ember::Color3B colour;
};

// Levels 2 to 10; every other level is the plain grade.
const Grade kGrades[] = {
    {21298, {255, 204, 0}}, {21002, {0, 120, 255}},  {21003, {0, 225, 37}},
    {21037, {174, 0, 255}}, {21004, {255, 114, 180}}, {21038, {255, 114, 0}},
    {21005, {0, 66, 255}},  {21039, {0, 255, 174}},  {21040, {216, 255, 0}},
};
const Grade kPlainGrade = {21006, {255, 255, 255}};

// Level 2 maps to index 0 and level 10 to index 8, which ties the range test to the nine entries.
const Grade& gradeOf(std::int32_t level)
{
    if (level >= 2 && level <= 10) return kGrades[level - 2];
    return kPlainGrade;
}

std::int32_t partText(std::int32_t type)
{
    // Types 1 to 3 give 21007 to 21009; the accessory and anything else share 21010.
    if (type >= kItemHead && type <= kItemWeapon) return 21006 + type;
    return 21010;
}

// 0 for none.
std::int32_t classText(std::int32_t weaponType)
{
    if (weaponType >= 0 && weaponType <= 8) return 21011 + weaponType;
    return weaponType == 9 ? 21036 : 0;
}

std::string localText(std::int32_t textId)
{
    return textId ? GameData::getInstance()->getLocalString(textId) : std::string();
}

} // namespace

std::int32_t shownDefence(std::int32_t defence, std::int32_t equipmentPercent)
{
    const double shown = static_cast<double>(equipmentPercent) + 50.0 * defenceCurve(static_cast<double>(defence));
    // Narrowing to float first can round up to a whole number: 49.9999999 becomes 50 before the
    // truncation. A defence of 50000 with 10 percent from equipment gives 10 + 50 = 60.
    return truncateCapped(static_cast<float>(shown));
}

std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent)
{
    return std::to_string(shownDefence(defence, equipmentPercent)) + " %";
}

std::int32_t specialSkillText(std::int32_t skill)
{
    // The run ends at 15 (21034): carried on, skill 17 would get 21036, the class text of weapon
    // type 9.
    if (skill >= 1 && skill <= 15) return 21019 + skill;
    switch (skill) {
    case 16: return 21302;
    case 17: return 21331;
    case 18: return 21332;
    case 19: return 21333;
    default: return 0;
    }
}

std::int32_t shownSpecialSkillText(std::int32_t skill)
{
    const std::int32_t text = specialSkillText(skill);
    return text != 0 ? text : kTextNoSpecialSkill;
}

std::string getItemRequirementText(const Item& item)
{
    return formatText(localText(21001), {std::int64_t{item.requiredLevel}}) + localText(gradeOf(item.level).text) +
           localText(partText(item.type)) + localText(classText(item.weaponType));
}

std::string getItemStatsText(const Item& item)
{
    // The bonus lines read the same in every language.
    struct Line
    {
        std::int32_t value;
        const char* format;
    };
    const Line lines[] = {
        {item.hp, "HP +%d\n"},         {item.attack, "Att +%d\n"},
        {item.magic, "Mag +%d\n"},     {item.defence, "Def +%d%%\n"},
        {item.magicDefence, "M-Def +%d%%\n"}, {item.speed, "Speed +%d\n"},
    };
    std::string text;
    for (const Line& line : lines) {
        // Zero and negative bonuses are both left out, so the fixed plus sign in the formats fits
        // each line shown.
        if (line.value <= 0) continue;
        char formatted[48];
        std::snprintf(formatted, sizeof formatted, line.format, line.value);
        text += formatted;
    }
    return text + localText(specialSkillText(item.specialSkill));
}

ember::Color3B getItemGradeColour(std::int32_t level)
{
    return gradeOf(level).colour;
}

bool mayWear(const Item& item, const Unit& unit)
{
    if (unit.level < item.requiredLevel) return false;
    return item.weaponType == 0 || item.weaponType == unit.weaponType;
}
