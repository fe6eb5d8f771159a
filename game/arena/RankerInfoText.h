// What another player's details show of a unit beyond its figures: the
// defence percentages, the passive skill's text, and whether it may wear
// an item (the item's own texts are the gate shop's, ItemShopStock.h).
#pragma once

#include <cstdint>
#include <string>

class Item;
class Unit;

// "D %": the equipment's percentage plus 50 times how strongly the defence
// resists (defenceCurve), truncated. A defence of 0 or less resists
// nothing, so the equipment's percentage shows alone.
std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent);

// The text of a passive or special skill 1 to 19; `otherwise` for any other.
std::int32_t skillTextId(std::int32_t skill, std::int32_t otherwise);
inline constexpr std::int32_t kTextNoPassive = 30001;

// Whether the unit may wear the item: its level reaches the requirement
// and the weapon type is any or its own.
bool mayWear(const Item& item, const Unit& unit);
