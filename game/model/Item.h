// One piece of equipment or one consumable: its data (type, id, level,
// required level, weapon type, bonuses, special skill, count), its prices
// and, when asked for, its icon nodes. Equipment comes from the item table
// and grows with its level; consumables are fixed.
//
// Ids: equipment is type x 10000 + its number n (1 to 999, the item-table
// key), plus 1000 x its level; accessories always have level 1 (41000 + n);
// consumables are 5001 to 5004.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/Node.h"
#include "game/model/SaveRecords.h"

namespace ember {
class Sprite;
}

class Item : public ember::Node
{
public:
    // Autoreleased items made by the init operations below (null when the
    // node base fails).
    static Item* createWithId(std::int32_t baseId, std::int32_t level, bool withIcon = true);
    static Item* createWithRecord(const ItemRecord& record, bool withIcon);
    static Item* createWithItem(const Item* other, bool withIcon);
    static Item* createConsumable(std::int32_t id);

    Item() = default;
    ~Item() override;

    // Resets the data: no bonuses, count 1, usable.
    bool init() override;
    // Equipment of the item table at a level, with its icon unless told
    // otherwise. A base id the table lacks gives an empty item (type 0, no
    // stats, no image).
    bool initWithId(std::int32_t baseId, std::int32_t level, bool withIcon = true);
    // A saved item; a record of type 0 gives an empty item.
    bool initWithRecord(const ItemRecord& record, bool withIcon);
    // A copy of another item's data (null or empty gives an empty item).
    bool initWithItem(const Item* other, bool withIcon);
    // A consumable (count 1, level 1, required level 1), with its icon.
    bool initConsumable(std::int32_t id);

    // requiredLevel + 90 L (L - 1) for the item's level L >= 1.
    std::int32_t getRequiredLevel() const;
    std::int32_t getBuyPrice() const;
    std::int32_t getSellPrice() const;

    // The saved form (all zero for an empty item).
    ItemRecord toRecord() const;

    // The localised name by type and number (unchanged for types and
    // numbers without one).
    void setItemText();
    // Builds the icon nodes (retained by the item until it goes).
    void createIcon();
    // The data name and icon image from the item table (the consumable
    // picture and "consume" for consumables).
    void loadDataNames();

    std::int32_t type = kItemNone;
    std::int32_t itemId = 0;
    std::int32_t requiredLevel = 0;
    std::int32_t weaponType = 0;
    std::int32_t level = 0;
    std::int32_t count = 1;
    std::int32_t attack = 0;
    std::int32_t magic = 0;
    std::int32_t defence = 0;
    std::int32_t magicDefence = 0;
    std::int32_t hp = 0;
    std::int32_t speed = 0;
    std::int32_t specialSkill = 0;
    // The current unit cannot wear the item (its icon is greyed).
    bool unusable = false;

    // Icon nodes (null until createIcon). The marks start transparent.
    ember::Sprite* icon = nullptr;
    ember::Sprite* iconShadow = nullptr;
    ember::Sprite* lockMark = nullptr;
    ember::Sprite* typeIcon = nullptr;
    ember::Sprite* newMark = nullptr;
    ember::Sprite* selectBox = nullptr;
    ember::Sprite* gradeMark = nullptr;

    std::string name;
    std::string imageFile;

private:
    void resetData();
    void applyLevelGrowth();
    // Accessories are always level 1, numbered 41000 + n.
    void applyAccessoryRule();
    void releaseIcon();
};

// The buy price of one consumable 5001 to 5004 (200, 1000, 1500, 1500); 0
// for any other id.
std::int32_t getConsumablePrice(std::int32_t itemId);

// The number of items in a reward group: 1 head items, 2 body items, 3 to
// 12 the weapons of weapon types 1 to 10, 13 accessories; 0 for any other.
std::int32_t getItemGroupSize(std::int32_t group);
