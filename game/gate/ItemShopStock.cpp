/*
 * Works out what the item shop offers from one fixed table and a little arithmetic. Equipment
 * depends on the shop group and the column, consumables on the column alone. Texts are looked up
 * through GameData on each call, so nothing is stored here between calls.
 */
#include "game/gate/ItemShopStock.h"

#include <algorithm>

#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/Stages.h"
#include "game/model/TextFormat.h"
#include "game/save/GatePurchases.h"

namespace {

// One row per shop group. The row count 8 is repeated in the bounds check of getShopStockItemId,
// so a new group needs both changed.
constexpr std::int32_t kShopStock[8][kShopColumns] = {
    {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008},
    {20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008},
    {30001, 30002, 30003, 30004, 30005, 30006, 30007, 30008},
    {30032, 30033, 30034, 30035, 30036, 30037, 30038, 30039},
    {30058, 30059, 30060, 30061, 30064, 30065, 30066, 30067},
    {30070, 30071, 30072, 30073, 30076, 30077, 30078, 30079},
    // Column 6 offers 30006, not 30090.
    {30082, 30083, 30084, 30085, 30088, 30089, 30006, 30091},
    {30094, 30095, 30096, 30097, 30098, 30099, 30107, 30108},
};

constexpr std::int32_t kFirstConsumable = 5001;
constexpr std::int32_t kLastConsumable = 5004;

bool isConsumable(std::int32_t itemId)
{
    return itemId >= kFirstConsumable && itemId <= kLastConsumable;
}

std::string localText(std::int32_t textId)
{
    return textId ? GameData::getInstance()->getLocalString(textId) : std::string();
}

} // namespace

int getShopStageIndex(int region, int stage)
{
    return std::clamp(getStageIndex(region, stage), 0, kStageCount - 1);
}

std::int32_t getShopStockItemId(std::int32_t group, int column)
{
    if (group < 0 || group >= 8 || column < 0 || column >= kShopColumns) return 0;
    return kShopStock[group][column];
}

ConsumableOffer getConsumableOffer(int column)
{
    if (column < 0 || column >= kShopColumns) return {};
    // Integer division pairs the columns: column 5 gives 5001 + 2 = 5003 and, being odd, the pack.
    return {kFirstConsumable + column / 2, column % 2 ? kConsumablePackCount : 1};
}

std::string getConsumableName(const Item& item)
{
    if (!isConsumable(item.itemId)) return item.name;
    // Names and descriptions alternate, two text ids per consumable: 5003 has its name at 21282
    // and its description at 21283.
    const std::string name = localText(21278 + 2 * (item.itemId - kFirstConsumable));
    return item.count == kConsumablePackCount ? name + "x10" : name;
}

std::string getConsumableDescription(const Item& item)
{
    if (!isConsumable(item.itemId)) return {};
    return localText(21279 + 2 * (item.itemId - kFirstConsumable));
}

std::string getShopPriceText(std::int32_t price)
{
    return formatText(localText(21286), {std::int64_t{price}});
}
