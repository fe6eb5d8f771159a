// The four consumable slots the party carries into battle, as the gate
// fills and empties them: which slot a purchase goes to, storing it, and
// selling one back. The gate pays, plays the sounds and redraws the row.
#pragma once

#include <cstdint>
#include <span>

#include "game/model/SaveRecords.h"
#include "game/world/GatePurchases.h"

// A slot holding this many takes no more of its consumable.
inline constexpr std::int32_t kConsumableSlotLimit = 1000;

struct ConsumableSlotChoice
{
    // Index into the slots; -1 when refused.
    int slot = -1;
    PurchaseRefusal refusal = PurchaseRefusal::None;
};

// The slot a consumable goes to: the first slot of the same id, else the
// first slot of id 0. Refused with NoRoom when there is neither, and with
// SlotFull when the chosen slot holds kConsumableSlotLimit or more (an empty
// slot is not tried instead, so one id never fills two slots).
ConsumableSlotChoice chooseConsumableSlot(std::span<const ConsumableSlot> slots, std::int32_t itemId);

// Puts `amount` of the consumable into the slot chosen for it. Nothing
// changes when refused.
PurchaseRefusal storeConsumable(std::span<ConsumableSlot> slots, std::int32_t itemId, std::int32_t amount);

// Takes one consumable out of the slot and returns the gold it sells back
// for; the slot's id goes back to 0 with its last one. An empty slot
// (id 0 or a count below 1) stays as it is and pays 0.
std::int32_t sellOneConsumable(ConsumableSlot& slot);

// A slot whose count fell below 1 is emptied, its id set back to 0, as the
// gate does whenever it redraws the slots.
void clearIfEmpty(ConsumableSlot& slot);
