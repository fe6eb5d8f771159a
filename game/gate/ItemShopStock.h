// What the gate's item shop offers and how it describes an offer: eight
// pieces of equipment from the stage's shop group, the four consumables
// singly and by ten, and the texts of a consumable's and a price's lines.
#pragma once

#include <cstdint>
#include <string>


class Item;

inline constexpr int kShopColumns = 8;

// The stage index whose shop values the gate at a region and stage uses:
// the stage's index, within 0 to 85 (the endless region's).
int getShopStageIndex(int region, int stage);

// The equipment of a column (0 to 7) in a shop group (0 to 7); 0 (no item)
// outside the table.
std::int32_t getShopStockItemId(std::int32_t group, int column);

// The consumable of a column: 5001 to 5004 in pairs, the single one first
// and a pack of ten after it.
struct ConsumableOffer
{
    std::int32_t itemId = 0;
    std::int32_t count = 1;
};
ConsumableOffer getConsumableOffer(int column);

// The info box of equipment is every panel's (StatusTexts.h).

// The info box of a consumable: its name ("x10" after it for a pack) and
// description; an id without them keeps the item's own name and no
// description.
std::string getConsumableName(const Item& item);
std::string getConsumableDescription(const Item& item);

// What the price line of the info box reads: text 21286 with the price.
std::string getShopPriceText(std::int32_t price);
