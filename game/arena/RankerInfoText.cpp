#include "game/arena/RankerInfoText.h"

#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/StatMath.h"
#include "game/model/Unit.h"
#include "game/shell/PopupLayer.h"

namespace {

constexpr std::int32_t kTextRequiredLevel = 21001;

std::string text(std::int32_t id)
{
    return id > 0 ? GameData::getInstance()->getLocalString(id) : std::string();
}

} // namespace

std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent)
{
    const double percent = static_cast<double>(equipmentPercent) + 50.0 * defenceCurve(defence);
    return std::to_string(static_cast<std::int32_t>(static_cast<float>(percent))) + " %";
}

std::int32_t skillTextId(std::int32_t skill, std::int32_t otherwise)
{
    if (skill >= 1 && skill <= 15) return 21020 + skill - 1;
    switch (skill) {
    case 16: return 21302;
    case 17: return 21331;
    case 18: return 21332;
    case 19: return 21333;
    default: return otherwise;
    }
}

std::int32_t itemGradeTextId(std::int32_t grade)
{
    switch (grade) {
    case 2: return 21298;
    case 3: return 21002;
    case 4: return 21003;
    case 5: return 21037;
    case 6: return 21004;
    case 7: return 21038;
    case 8: return 21005;
    case 9: return 21039;
    case 10: return 21040;
    default: return 21006;
    }
}

ember::Color3B itemGradeColor(std::int32_t grade)
{
    switch (grade) {
    case 2: return {255, 204, 0};
    case 3: return {0, 120, 255};
    case 4: return {0, 225, 37};
    case 5: return {174, 0, 255};
    case 6: return {255, 114, 180};
    case 7: return {255, 114, 0};
    case 8: return {0, 66, 255};
    case 9: return {0, 255, 174};
    case 10: return {216, 255, 0};
    default: return ember::Color3B::WHITE;
    }
}

std::int32_t itemPartTextId(std::int32_t part)
{
    if (part >= 1 && part <= 3) return 21007 + part - 1;
    return 21010;
}

std::int32_t weaponTypeTextId(std::int32_t weaponType)
{
    if (weaponType >= 0 && weaponType <= 8) return 21011 + weaponType;
    return weaponType == 9 ? 21036 : 0;
}

std::string itemRequirementText(const Item& item)
{
    return formatTextWithNumbers(text(kTextRequiredLevel), {item.getRequiredLevel()}) +
           text(itemGradeTextId(item.level)) + text(itemPartTextId(item.type)) +
           text(weaponTypeTextId(item.weaponType));
}

std::string itemBonusText(const Item& item)
{
    struct Bonus
    {
        const char* format;
        std::int32_t value;
    };
    const Bonus bonuses[] = {{"HP +%d\n", item.hp},           {"Att +%d\n", item.attack},
                             {"Mag +%d\n", item.magic},       {"Def +%d%%\n", item.defence},
                             {"M-Def +%d%%\n", item.magicDefence}, {"Speed +%d\n", item.speed}};
    std::string lines;
    for (const Bonus& bonus : bonuses) {
        if (bonus.value > 0) lines += formatTextWithNumbers(bonus.format, {bonus.value});
    }
    if (item.specialSkill >= 1) lines += text(skillTextId(item.specialSkill, 0));
    return lines;
}

ItemFitness itemFitness(const Item& item, const Unit& unit)
{
    if (unit.level < item.getRequiredLevel()) return {.levelTooLow = true, .fits = false};
    return {.levelTooLow = false, .fits = item.weaponType == 0 || item.weaponType == unit.weaponType};
}
