/*
 * Turns one item into display strings and a name colour. Small helpers map its level, type, weapon
 * type and special skill to text ids, which describeItem looks up through GameData and joins in a
 * fixed order. No separator is put between the info pieces, so any line break there has to be part
 * of the localized texts.
 */
#include "game/result/ItemInfoText.h"

#include <cstdio>

#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/SaveRecords.h"
#include "game/shell/PopupLayer.h"

namespace {

constexpr std::int32_t kRequiredLevelText = 21001;
constexpr std::int32_t kSellPriceText = 21035;

struct Grade
{
    std::int32_t text;
    ember::Color3B colour;
};

// By item level 1 to 10; any other level reads as the first.
constexpr Grade kGrades[] = {
    {21006, {255, 255, 255}}, {21298, {255, 204, 0}}, {21002, {0, 120, 255}},  {21003, {0, 225, 37}},
    {21037, {174, 0, 255}},   {21004, {255, 114, 180}}, {21038, {255, 114, 0}}, {21005, {0, 66, 255}},
    {21039, {0, 255, 174}},   {21040, {216, 255, 0}},
};

const Grade& gradeOf(std::int32_t level)
{
    // Level 10 reads kGrades[9]; the range check keeps a bad level from indexing outside the
    // table.
    return level >= 2 && level <= 10 ? kGrades[level - 1] : kGrades[0];
}

std::int32_t partText(std::int32_t type)
{
    switch (type) {
    case kItemHead: return 21007;
    case kItemBody: return 21008;
    case kItemWeapon: return 21009;
    default: return 21010;
    }
}

// Who may wear it, by weapon type; 0 for a value without a text.
std::int32_t wearerText(std::int32_t weaponType)
{
    // Ids run in step with the type here, so 3 gives 21014; type 9 lies outside the block.
    if (weaponType >= 0 && weaponType <= 8) return 21011 + weaponType;
    return weaponType == 9 ? 21036 : 0;
}

std::int32_t specialSkillText(std::int32_t skill)
{
    // Skill 15 gives 21034. The next id, 21035, is the sell price text, so skills from 16 up need
    // their own cases.
    if (skill >= 1 && skill <= 15) return 21019 + skill;
    switch (skill) {
    case 16: return 21302;
    case 17: return 21331;
    case 18: return 21332;
    case 19: return 21333;
    default: return 0;
    }
}

void addBonus(std::string& out, const char* pattern, std::int32_t value)
{
    // A zero or negative bonus leaves no line, which lets the stats stay empty.
    if (value <= 0) return;
    char line[48];
    // The pattern must take exactly one int. The longest line here, "M-Def +2147483647%" with its
    // newline, is 19 characters, well within the buffer.
    std::snprintf(line, sizeof line, pattern, value);
    out += line;
}

} // namespace

ItemInfoText describeItem(const Item& item)
{
    const GameData& game = *GameData::getInstance();
    const Grade& grade = gradeOf(item.level);
    ItemInfoText text;
    text.name = item.name;
    text.nameColour = grade.colour;

    text.info = formatTextWithNumbers(game.getLocalString(kRequiredLevelText), {static_cast<std::int64_t>(item.getRequiredLevel())});
    text.info += game.getLocalString(grade.text);
    text.info += game.getLocalString(partText(item.type));
    // An id of 0 means no text, so the lookup is skipped.
    if (const std::int32_t wearer = wearerText(item.weaponType)) text.info += game.getLocalString(wearer);

    addBonus(text.stats, "HP +%d\n", item.hp);
    addBonus(text.stats, "Att +%d\n", item.attack);
    addBonus(text.stats, "Mag +%d\n", item.magic);
    addBonus(text.stats, "Def +%d%%\n", item.defence);
    addBonus(text.stats, "M-Def +%d%%\n", item.magicDefence);
    addBonus(text.stats, "Speed +%d\n", item.speed);
    if (const std::int32_t skill = specialSkillText(item.specialSkill)) text.stats += game.getLocalString(skill);

    text.price = formatTextWithNumbers(game.getLocalString(kSellPriceText), {static_cast<std::int64_t>(item.getSellPrice())});
    return text;
}
