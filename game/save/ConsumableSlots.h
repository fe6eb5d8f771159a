// The four consumable slots the party carries into battle, as the gate
// fills and empties them and the battle uses them up: which slot a purchase
// goes to, storing it, and taking or selling one back. They are the save
// slot's quick slots (item ids and counts side by side); a slot whose count
// is below 1 is empty, whatever its id says. Slot numbers outside 0 to 3
// name no slot. The callers pay, play the sounds and redraw the buttons.
#pragma once

#include <cstdint>

#include "game/save/GatePurchases.h"
#include "game/save/SaveSlot.h"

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
ConsumableSlotChoice chooseConsumableSlot(const SaveSlot& slots, std::int32_t itemId);

// Puts `amount` of the consumable into the slot chosen for it. Nothing
// changes when refused.
PurchaseRefusal storeConsumable(SaveSlot& slots, std::int32_t itemId, std::int32_t amount);

// Takes one consumable out of a slot; the slot's id goes back to 0 with its
// last one. False, and nothing changed, for an empty slot.
bool takeOneConsumable(SaveSlot& slots, int slot);

// Takes one consumable out of a slot and returns the gold it sells back
// for; an empty slot stays as it is and pays 0.
std::int32_t sellOneConsumable(SaveSlot& slots, int slot);

// A slot whose count fell below 1 is emptied, its id set back to 0, as the
// gate and the battle do whenever they redraw the slots.
void clearIfEmpty(SaveSlot& slots, int slot);
