// Maps: the world map with its region overlays and blurred copy, the
// region pictures, the battle ground pieces and the waving flag.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "DataFile.h"

namespace artgen {

struct Region
{
    int number = 0;
    double x = 0, y = 0, radius = 0;
    Rgb ground, ground2;
    std::string deco;
};

bool readRegions(const std::string& path, std::vector<Region>* regions, std::string* error);

Canvas drawWorldMap(const std::vector<Region>& regions, int w, int h);
// Region n's land alone, lit, on a transparent canvas of the world's size.
Canvas drawMapPart(const std::vector<Region>& regions, int n, int w, int h);
// The world map shrunk and softened.
Canvas drawWorldBlur(const std::vector<Region>& regions, int w, int h, int worldW, int worldH);
// A close view of region n for its stage buttons.
Canvas drawRegionMap(const Region& region, int w, int h);
// The battle ground of region n: an isometric field seen from above that
// repeats every repeatX right and repeatY up, where the battle lays the
// next copy of it, with the far side's decorations along that step.
Canvas drawBattleGround(const Region& region, int w, int h, int repeatX, int repeatY);
// The field alone, one repeat of it with `margin` pixels of its neighbours
// around: what the battle lays around the ground pictures.
Canvas drawGroundField(const Region& region, int repeatX, int repeatY, int margin);
// Frame i of n of a flag waving on a pole.
Canvas drawWavingFlag(int i, int n, int w, int h);

} // namespace artgen
