// Whole pictures: logos, ground marks, projectiles, gauges, character maps
// and item icons.
#pragma once

#include <string>

#include "Canvas.h"
#include "DataFile.h"

namespace artgen {

// Draws `style` at w x h; false for a style this module does not know.
bool drawImage(const std::string& style, const Record& attributes, int w, int h, Canvas* out);

// An equipment icon: kind (head, body, acc or a weapon), strength 0..1
// within its run, and a seed for small variations.
Canvas drawItemIcon(const std::string& kind, double strength, int seed, int size);
// The grade mark of item level n (2..10).
Canvas drawGradeMark(int level, int size);

} // namespace artgen
