/*
 * Answers the gate's questions about prices and refusals from plain values, without touching gold
 * or the save. Each check tests the gold first, so a player short of gold gets that notice even
 * when room is missing too. Sums are formed in 64 bits before they are narrowed. Only addOwnedCode
 * changes anything, and that is the list it is given.
 */
#include "game/save/GatePurchases.h"

#include <algorithm>

#include "game/model/SaveRecords.h"
#include "game/model/StatMath.h"

namespace {

constexpr std::int32_t kHireCostFactor = 124;

} // namespace

std::int32_t getRefusalText(PurchaseRefusal refusal)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a refusal is added.
    switch (refusal) {
    case PurchaseRefusal::NotEnoughGold:
        return 21288;
    case PurchaseRefusal::NotEnoughGoldToHire:
        return 21289;
    case PurchaseRefusal::NoRoom:
        return 21287;
    case PurchaseRefusal::SlotFull:
        return 21296;
    case PurchaseRefusal::None:
    case PurchaseRefusal::AlreadyOwned:
        break;
    }
    return 0;
}

bool canAfford(double gold, std::int32_t price)
{
    return price <= gold;
}

std::int32_t getPurchaseTotal(std::int32_t unitPrice, std::int32_t count)
{
    // Any count other than ten costs the plain unit price. At 50 apiece a pack comes to 50 * 9 =
    // 450.
    if (count != kConsumablePackCount) return unitPrice;
    return capAmount(std::int64_t{unitPrice} * (kConsumablePackCount - 1));
}

// A price of 64 gives 256 / 5 = 51.
std::int32_t getSellBackPrice(std::int32_t buyPrice)
{
    // Exact in integers: 4/5 truncated toward zero.
    return static_cast<std::int32_t>(std::int64_t{buyPrice} * 4 / 5);
}

std::int32_t getHireCost(std::int32_t classCost)
{
    return capAmount(std::int64_t{classCost} * kHireCostFactor);
}

PurchaseRefusal checkItemPurchase(double gold, std::int32_t total, std::int32_t itemType,
                                  std::size_t inventorySize)
{
    if (!canAfford(gold, total)) return PurchaseRefusal::NotEnoughGold;
    // Consumables do not use the inventory, so a full one does not stop them; chooseConsumableSlot
    // decides whether a slot can take them.
    if (itemType == kItemConsumable) return PurchaseRefusal::None;
    return inventorySize >= static_cast<std::size_t>(kMaxInventoryItems) ? PurchaseRefusal::NoRoom : PurchaseRefusal::None;
}

PurchaseRefusal checkHire(double gold, std::int32_t cost, std::size_t rosterSize)
{
    if (!canAfford(gold, cost)) return PurchaseRefusal::NotEnoughGoldToHire;
    return rosterSize >= static_cast<std::size_t>(kMaxRosterUnits) ? PurchaseRefusal::NoRoom : PurchaseRefusal::None;
}

PurchaseRefusal checkCodePurchase(double gold, std::int32_t price, std::span<const std::int32_t> ownedCodes,
                                  std::int32_t code)
{
    if (!canAfford(gold, price)) return PurchaseRefusal::NotEnoughGold;
    const bool owned = std::find(ownedCodes.begin(), ownedCodes.end(), code) != ownedCodes.end();
    return owned ? PurchaseRefusal::AlreadyOwned : PurchaseRefusal::None;
}

bool addOwnedCode(std::vector<std::int32_t>& ownedCodes, std::int32_t code)
{
    if (std::find(ownedCodes.begin(), ownedCodes.end(), code) != ownedCodes.end()) return false;
    ownedCodes.push_back(code);
    // The new code went to the end, so the list is sorted again to keep its ascending order.
    std::sort(ownedCodes.begin(), ownedCodes.end());
    return true;
}
