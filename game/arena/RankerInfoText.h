// The texts another player's details show for a unit and an item: the
// defence percentages, the passive skill, and the item's requirements,
// bonuses and grade colour. Text ids index the localised text table.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Colors.h"

class Item;
class Unit;

// "D %": the equipment's percentage plus 50 times how strongly the defence
// resists (defenceCurve), truncated. A defence of 0 or less resists
// nothing, so the equipment's percentage shows alone.
std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent);

// The text of a passive or special skill 1 to 19; `otherwise` for any other.
std::int32_t skillTextId(std::int32_t skill, std::int32_t otherwise);
inline constexpr std::int32_t kTextNoPassive = 30001;

// The grade's text and the colour of the item's name (grade 1 and any
// unknown grade: the plain text, white).
std::int32_t itemGradeTextId(std::int32_t grade);
ember::Color3B itemGradeColor(std::int32_t grade);
std::int32_t itemPartTextId(std::int32_t part);
// 0 for a weapon type without a text.
std::int32_t weaponTypeTextId(std::int32_t weaponType);

// The required level (text 21001), then the grade, part and weapon texts.
std::string itemRequirementText(const Item& item);
// A line per bonus above 0 (HP, attack, magic, defence %, magic defence %,
// speed), then the special skill's text.
std::string itemBonusText(const Item& item);

// Whether the unit may wear the item: its level reaches the requirement
// (`levelTooLow` otherwise) and the weapon type is any or its own.
struct ItemFitness
{
    bool levelTooLow = false;
    bool fits = false;
};
ItemFitness itemFitness(const Item& item, const Unit& unit);
