// Interface pictures: buttons, panels, bars, icons, banners, flags and
// badges, each drawn from a style name and a few attributes.
#pragma once

#include <string>

#include "Canvas.h"
#include "DataFile.h"

namespace artgen {

// Attributes read from the source line: w, h, colour, colour2, text,
// symbol, state (n, s or d), and style-specific ones.
struct UiSpec
{
    std::string style;
    std::string name;
    int w = 64, h = 64;
    Record attributes;
    std::string state; // "", "n", "s", "d"
    std::string fontFile;
};

Canvas drawUi(const UiSpec& spec);

// A symbol centred on (cx, cy) within a box of `size`.
void drawSymbol(cairo_t* cr, const std::string& symbol, double cx, double cy, double size, const Rgb& colour);

} // namespace artgen
