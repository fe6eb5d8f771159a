// A blurred copy of the world map that the screen draws above the map, with
// a masking image between them, so the map looks sharp in the middle and
// soft toward the edges. The screen keeps it at the map's position and
// scale.
#pragma once

#include "ember/2d/Layer.h"

class WorldMapBlur : public ember::Layer
{
public:
    static WorldMapBlur* create();
    bool init() override;

protected:
    WorldMapBlur() = default;
};
