// Where things stand on the world map and the region maps: the button of
// each region on the world map and the button of each stage on its
// region's panel. Constant data; any number may be passed.
#pragma once

#include <vector>

#include "ember/math/Vec2.h"

// The region button's place on the world map (before the map's shift for
// the screen size). A region outside 1 to 15 has no button: region 1's
// place stands in, so a stored region from a damaged setting still centres
// the map on a place that exists.
ember::Vec2 getRegionButtonPosition(int region);

// Whether the region has a button place (1 to 15).
bool hasRegionButton(int region);

// The stage buttons' places on the region's panel, stage 1 first, one per
// stage; empty for the endless region and any number outside 1 to 14.
std::vector<ember::Vec2> getStagePositions(int region);
