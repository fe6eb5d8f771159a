// The texts of an item's info panel: its name in the colour of its grade,
// the lines of what it is (required level, grade, part, who may wear it),
// its bonuses and special skill, and its sell price.
#pragma once

#include <string>

#include "ember/math/Colors.h"

class Item;

struct ItemInfoText
{
    std::string name;
    ember::Color3B nameColour;
    std::string info;
    // Empty for an item without bonuses or special skill.
    std::string stats;
    std::string price;
};

ItemInfoText describeItem(const Item& item);
