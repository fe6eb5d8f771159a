/*
 * Builds items from a table row, a saved record, another item or a consumable's id, and works out
 * their prices. Only the table path computes anything from the level: it raises the required level
 * and the bonuses. A record already holds the raised values, so they are taken as they are, and a
 * copy goes through a record for the same reason.
 */
#include "game/model/Item.h"

#include <algorithm>
#include <new>

#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/StatMath.h"

namespace {

// Shared by the create functions: a failed init deletes the item and gives null. A successful one
// is autoreleased, so the caller must retain it or add it to a parent to keep it.
template <typename Init>
Item* createItem(Init init)
{
    auto* item = new (std::nothrow) Item();
    if (item && init(*item)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

// Prices of the consumables 5001 to 5004.
constexpr std::int32_t kConsumablePrices[] = {200, 1000, 1500, 1500};

} // namespace

Item* Item::createWithId(std::int32_t baseId, std::int32_t level, bool withIcon)
{
    return createItem([&](Item& item) { return item.initWithId(baseId, level, withIcon); });
}

Item* Item::createWithRecord(const ItemRecord& record, bool withIcon)
{
    return createItem([&](Item& item) { return item.initWithRecord(record, withIcon); });
}

Item* Item::createWithItem(const Item* other, bool withIcon)
{
    return createItem([&](Item& item) { return item.initWithItem(other, withIcon); });
}

Item* Item::createConsumable(std::int32_t id)
{
    return createItem([&](Item& item) { return item.initConsumable(id); });
}

Item::~Item()
{
    releaseIcon();
}

bool Item::init()
{
    if (!Node::init()) return false;
    resetData();
    return true;
}

// Leaves type, id and level alone; each init sets those itself.
void Item::resetData()
{
    attack = magic = defence = magicDefence = hp = speed = specialSkill = 0;
    count = 1;
    unusable = false;
}

bool Item::initWithId(std::int32_t baseId, std::int32_t itemLevel, bool withIcon)
{
    if (!init()) return false;
    const ItemInfo info = GameData::getInstance()->tables().item(baseId);
    imageFile = info.ImageFileName;
    type = info.ItemType;
    level = itemLevel;
    // The level goes into the thousands: base 105 at level 3 gives 3105.
    itemId = capAmount(std::int64_t{baseId} + std::int64_t{itemLevel} * 1000);
    // Must come before the required level and the growth: it sets an accessory's level to 1, so
    // neither adds anything.
    applyAccessoryRule();
    weaponType = info.WeaponType;
    requiredLevel = info.ReqLv;
    attack = info.Att;
    magic = info.Matt;
    defence = info.Def;
    magicDefence = info.Mdef;
    hp = info.HP;
    speed = info.Speed;
    specialSkill = info.SpecialSkill;
    // getRequiredLevel adds to the field's present value, so this step may run only once per item,
    // after the row's own value is in place.
    requiredLevel = getRequiredLevel();
    applyLevelGrowth();
    if (withIcon) createIcon();
    setItemText();
    return true;
}

bool Item::initWithRecord(const ItemRecord& record, bool withIcon)
{
    if (!init()) return false;
    type = record.type;
    // An empty slot is still a valid item, with zero bonuses and neither icon nor text.
    if (type == kItemNone) return true;
    itemId = record.itemId;
    requiredLevel = record.reqLevel;
    weaponType = record.weaponType;
    level = record.level;
    attack = record.attack;
    magic = record.magic;
    defence = record.defence;
    magicDefence = record.magicDefence;
    hp = record.hp;
    speed = record.speed;
    specialSkill = record.specialSkill;
    applyAccessoryRule();
    if (withIcon) createIcon();
    setItemText();
    return true;
}

bool Item::initWithItem(const Item* other, bool withIcon)
{
    // A copy is the other item's saved form read back.
    return initWithRecord(other ? other->toRecord() : ItemRecord{}, withIcon);
}

bool Item::initConsumable(std::int32_t id)
{
    if (!init()) return false;
    type = kItemConsumable;
    itemId = id;
    requiredLevel = 1;
    level = 1;
    createIcon();
    setItemText();
    return true;
}

void Item::applyAccessoryRule()
{
    if (type != kItemAccessory) return;
    level = 1;
    // Keeps the last three digits: 3007 becomes 41007. Applying it again changes nothing, so saved
    // accessories pass through unharmed.
    itemId = itemId % 1000 + 41000;
}

// Growth has two stages: a fixed amount per level, then from level 6 a factor on the sum. Attack
// 100 at level 10 becomes 100 + 9 * 70 = 730, times 1.75, truncated to 1277.
void Item::applyLevelGrowth()
{
    if (level < 2) return;
    const std::int64_t steps = std::int64_t{level} - 1;
    // Only the bonuses an item has grow; speed and the special skill never do.
    auto grow = [](std::int32_t& bonus, std::int64_t amount) {
        if (bonus >= 1) bonus = capAmount(bonus + amount);
    };
    grow(hp, steps * (type == kItemBody ? 360 : 220));
    grow(attack, steps * 70);
    grow(magic, steps * 65);
    // The defences grow by the level itself, not by the steps above 1: level 2 adds 2.
    grow(defence, level);
    grow(magicDefence, level);
    if (level < 6) return;
    const float factor = 1.0f + 0.15f * static_cast<float>(level - 5);
    for (std::int32_t* bonus : {&hp, &attack, &magic, &defence, &magicDefence}) {
        if (*bonus >= 1) *bonus = truncateCapped(static_cast<float>(*bonus) * factor);
    }
}

std::int32_t Item::getRequiredLevel() const
{
    if (level < 1) return requiredLevel;
    // Beyond this level the sum is past the cap anyway.
    const std::int64_t l = std::min<std::int64_t>(level, 1'000'000);
    // Level 3 adds 90 * 3 * 2 = 540, level 1 nothing. Without the limit on l the product could
    // overflow 64 bits.
    return capAmount(requiredLevel + 90 * l * (l - 1));
}

std::int32_t Item::getBuyPrice() const
{
    if (type == kItemConsumable) {
        // A consumable without a fixed price falls through to the formula below.
        if (const std::int32_t price = getConsumablePrice(itemId); price > 0) return price;
    }
    // Summed in single precision in this order.
    const float skillTerm =
        specialSkill >= 1 ? static_cast<float>(2 * std::int64_t{specialSkill} + 1248) : 0.0f;
    const float points = static_cast<float>(requiredLevel) * 2.25f + static_cast<float>(hp) / 7.25f +
                         static_cast<float>(attack) * 2.25f + static_cast<float>(magic) * 2.25f +
                         static_cast<float>(defence) * 7.25f + static_cast<float>(magicDefence) * 7.25f +
                         static_cast<float>(speed) * 725.0f + skillTerm;
    // Required level 20 and attack 100 alone give 45 + 225 = 270 points, a price of 2700. An item
    // without any value still costs 4.
    return std::max(truncateCapped(points * 10.0f), 4);
}

std::int32_t Item::getSellPrice() const
{
    const std::int32_t buy = getBuyPrice();
    // Consumables sell at their full price, other items at half, rounded down.
    if (type == kItemConsumable) return buy;
    return std::max(buy / 2, 1);
}

ItemRecord Item::toRecord() const
{
    if (type == kItemNone) return {};
    // The values go by position, so their order must follow ItemRecord's. The count and the
    // unusable flag are not saved; a copy starts with 1 and false.
    return {type, itemId, weaponType, level, requiredLevel, hp, attack, magic, defence, magicDefence, speed,
            specialSkill};
}

std::int32_t getConsumablePrice(std::int32_t itemId)
{
    // 0 means no fixed price, which getBuyPrice relies on.
    return itemId >= 5001 && itemId <= 5004 ? kConsumablePrices[itemId - 5001] : 0;
}

std::int32_t getItemGroupSize(std::int32_t group)
{
    constexpr std::int32_t kSizes[] = {17, 20, 31, 26, 6, 6, 6, 6, 6, 6, 14, 5, 47};
    // Groups count from 1, so group 1 has 17 and group 13 has 47; others give 0.
    return group >= 1 && group <= 13 ? kSizes[group - 1] : 0;
}
