/*
 * Turns a unit's and an item's stored figures into what the details panels show, keeping no state
 * between calls.
 */
#include "game/arena/RankerInfoText.h"

#include "game/model/Item.h"
#include "game/model/StatMath.h"
#include "game/model/Unit.h"

std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent)
{
    // If the curve gives 0.5 and the equipment 10, the sum is 35 and the text "35 %".
    const double percent = static_cast<double>(equipmentPercent) + 50.0 * defenceCurve(defence);
    return std::to_string(static_cast<std::int32_t>(static_cast<float>(percent))) + " %";
}

std::int32_t skillTextId(std::int32_t skill, std::int32_t otherwise)
{
    // These texts are consecutive: skill 1 gives 21020, skill 15 gives 21034.
    if (skill >= 1 && skill <= 15) return 21020 + skill - 1;
    switch (skill) {
    case 16: return 21302;
    case 17: return 21331;
    case 18: return 21332;
    case 19: return 21333;
    default: return otherwise;
    }
}

bool mayWear(const Item& item, const Unit& unit)
{
    // The stored requirement already counts the item's grade.
    if (unit.level < item.requiredLevel) return false;
    return item.weaponType == 0 || item.weaponType == unit.weaponType;
}
