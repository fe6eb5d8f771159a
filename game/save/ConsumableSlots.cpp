/*
 * Works on the save slot's two parallel arrays, ids and counts. A purchase chooses a slot first
 * and then adds to it; a sale takes one out and prices it. Choosing goes by the id alone, so a
 * used-up slot must have its id back at 0 before another item can go there.
 */
#include "game/save/ConsumableSlots.h"

#include "game/model/Item.h"
#include "game/model/StatMath.h"

namespace {

int findSlot(const SaveSlot& slots, std::int32_t itemId)
{
    for (int slot = 0; slot < kQuickSlotCount; ++slot) {
        if (slots.quickSlotItem[slot] == itemId) return slot;
    }
    return -1;
}

bool isSlot(int slot)
{
    return slot >= 0 && slot < kQuickSlotCount;
}

} // namespace

ConsumableSlotChoice chooseConsumableSlot(const SaveSlot& slots, std::int32_t itemId)
{
    int slot = findSlot(slots, itemId);
    if (slot < 0) slot = findSlot(slots, 0);
    if (slot < 0) return {-1, PurchaseRefusal::NoRoom};
    if (slots.quickSlotCount[slot] >= kConsumableSlotLimit) return {-1, PurchaseRefusal::SlotFull};
    return {slot, PurchaseRefusal::None};
}

PurchaseRefusal storeConsumable(SaveSlot& slots, std::int32_t itemId, std::int32_t amount)
{
    const ConsumableSlotChoice choice = chooseConsumableSlot(slots, itemId);
    if (choice.refusal != PurchaseRefusal::None) return choice.refusal;
    slots.quickSlotItem[choice.slot] = itemId;
    std::int32_t& count = slots.quickSlotCount[choice.slot];
    // The limit was checked against the count before the purchase: 999 plus 10 is let through and
    // sums to 1009. Adding in 64 bits keeps the sum from overflowing before it is capped.
    count = capAmount(std::int64_t{count} + amount);
    return PurchaseRefusal::None;
}

bool takeOneConsumable(SaveSlot& slots, int slot)
{
    if (!isSlot(slot)) return false;
    std::int32_t& id = slots.quickSlotItem[slot];
    std::int32_t& count = slots.quickSlotCount[slot];
    if (id == 0 || count < 1) return false;
    if (count < 2) id = 0;
    --count;
    return true;
}

std::int32_t sellOneConsumable(SaveSlot& slots, int slot)
{
    // The id is read first because taking the last one sets it to 0.
    const std::int32_t itemId = isSlot(slot) ? slots.quickSlotItem[slot] : 0;
    if (!takeOneConsumable(slots, slot)) return 0;
    return getSellBackPrice(getConsumablePrice(itemId));
}

void clearIfEmpty(SaveSlot& slots, int slot)
{
    if (isSlot(slot) && slots.quickSlotCount[slot] < 1) slots.quickSlotItem[slot] = 0;
}
