// What every panel shows alike of units and items (the formation screen's
// status panel, the gate's shop, the result screen, another player's
// details in the arena): the defence percentages, the special skill texts,
// an item's info lines and grade colour, and whether a unit may wear an
// item.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Colors.h"

class Item;
class Unit;

// The defence shown: the equipment's percentage plus 50 times how strongly
// the defence resists (defenceCurve), truncated within the amount cap. A
// defence of 0 or less resists nothing, so the percentage shows alone.
std::int32_t shownDefence(std::int32_t defence, std::int32_t equipmentPercent);
// The same as the panels read it: "N %".
std::string defencePercentText(std::int32_t defence, std::int32_t equipmentPercent);

// The text of special (passive) skill 1 to 19; 0 for any other.
std::int32_t specialSkillText(std::int32_t skill);
// What a special skill's label reads: the skill's text, or the one of no
// skill (30001).
std::int32_t shownSpecialSkillText(std::int32_t skill);

// The info box of equipment: the requirement lines (required level, grade,
// part, the classes that may use it), one line per bonus above 0 and the
// special skill's text, and the name colour of the grade (an unknown grade
// reads as the plain one).
std::string getItemRequirementText(const Item& item);
std::string getItemStatsText(const Item& item);
ember::Color3B getItemGradeColour(std::int32_t level);

// Whether the unit may wear the item: its level reaches the requirement
// (which already counts the item's grade) and the weapon type is any or
// its own.
bool mayWear(const Item& item, const Unit& unit);
