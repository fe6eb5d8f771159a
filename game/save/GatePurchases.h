// The rules of the gate's shops over plain values: what a purchase costs,
// when it is refused and with which notice, and the owned-code list a code
// purchase adds to. The gate screen pays, stores and saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Equipment is offered only while the inventory holds fewer than
// kMaxInventoryItems records; hiring stops at kMaxRosterUnits: the save
// slot's own bounds.
#include "game/save/SaveSlot.h"

// A pack holds this many consumables and costs one fewer.
inline constexpr std::int32_t kConsumablePackCount = 10;

// Why a purchase is refused. Every refusal but an owned code shows a notice.
enum class PurchaseRefusal
{
    None,
    NotEnoughGold,
    NotEnoughGoldToHire,
    NoRoom,
    SlotFull,
    AlreadyOwned,
};

// The text id of the refusal's notice; 0 for none and for an owned code,
// which is refused silently.
std::int32_t getRefusalText(PurchaseRefusal refusal);

// A price equal to the gold is still affordable and leaves 0.
bool canAfford(double gold, std::int32_t price);

// What one offer costs: the unit price, or nine times it for a pack of ten.
std::int32_t getPurchaseTotal(std::int32_t unitPrice, std::int32_t count);

// What selling one consumable back pays: 0.8 of its buy price, truncated.
std::int32_t getSellBackPrice(std::int32_t buyPrice);

// What hiring a candidate costs: 124 times its class cost.
std::int32_t getHireCost(std::int32_t classCost);

// The item shop's buy button: gold first; a consumable then goes to a slot
// (see chooseConsumableSlot), equipment needs room in the inventory.
PurchaseRefusal checkItemPurchase(double gold, std::int32_t total, std::int32_t itemType,
                                  std::size_t inventorySize);

// A hire at its confirmation: gold first, then room in the roster.
PurchaseRefusal checkHire(double gold, std::int32_t cost, std::size_t rosterSize);

// A code purchase at its confirmation: gold first, then whether it is owned.
PurchaseRefusal checkCodePurchase(double gold, std::int32_t price, std::span<const std::int32_t> ownedCodes,
                                  std::int32_t code);

// Adds a code to the owned codes and sorts them ascending; false, and the
// list unchanged, when it is owned already.
bool addOwnedCode(std::vector<std::int32_t>& ownedCodes, std::int32_t code);
