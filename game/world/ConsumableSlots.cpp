/*
 * Picks, fills and empties consumable slots, with id 0 marking a free one. storeConsumable relies
 * on chooseConsumableSlot for both the slot and the refusal, so it writes only after a choice
 * succeeded. Selling and clearing set the id back to 0, which lets a later purchase of another
 * item take the slot.
 */
#include "game/world/ConsumableSlots.h"

#include <algorithm>

#include "game/model/Item.h"
#include "game/model/StatMath.h"

namespace {

int findSlot(std::span<const ConsumableSlot> slots, std::int32_t itemId)
{
    const auto found = std::find_if(slots.begin(), slots.end(),
                                    [itemId](const ConsumableSlot& slot) { return slot.itemId == itemId; });
    return found == slots.end() ? -1 : static_cast<int>(found - slots.begin());
}

} // namespace

ConsumableSlotChoice chooseConsumableSlot(std::span<const ConsumableSlot> slots, std::int32_t itemId)
{
    int slot = findSlot(slots, itemId);
    if (slot < 0) slot = findSlot(slots, 0);
    if (slot < 0) return {-1, PurchaseRefusal::NoRoom};
    if (slots[slot].count >= kConsumableSlotLimit) return {-1, PurchaseRefusal::SlotFull};
    return {slot, PurchaseRefusal::None};
}

PurchaseRefusal storeConsumable(std::span<ConsumableSlot> slots, std::int32_t itemId, std::int32_t amount)
{
    const ConsumableSlotChoice choice = chooseConsumableSlot(slots, itemId);
    if (choice.refusal != PurchaseRefusal::None) return choice.refusal;
    ConsumableSlot& slot = slots[choice.slot];
    slot.itemId = itemId;
    // The sum is made in 64 bits so it cannot overflow before capAmount. The slot limit was tested
    // without the amount: 999 held plus 50 passes on 1049.
    slot.count = capAmount(std::int64_t{slot.count} + amount);
    return PurchaseRefusal::None;
}

std::int32_t sellOneConsumable(ConsumableSlot& slot)
{
    if (slot.itemId == 0 || slot.count < 1) return 0;
    // The price is looked up before the next line can clear the id.
    const std::int32_t gold = getSellBackPrice(getConsumablePrice(slot.itemId));
    if (slot.count < 2) slot.itemId = 0;
    slot.count = std::max(slot.count - 1, 0);
    return gold;
}

void clearIfEmpty(ConsumableSlot& slot)
{
    if (slot.count < 1) slot.itemId = 0;
}
