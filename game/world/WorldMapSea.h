// The open sea around the world map, as a layer of its own under the map:
// the screen's ambient particles drift between the two, so that they show
// wherever the map leaves some of the screen to the sea. The screen keeps
// the layer at the map's position and scale, as it keeps the blur.
#pragma once

#include "ember/2d/Layer.h"
#include "game/world/ScissorClip.h"

namespace ember {
class Sprite;
}

class WorldMapSea : public ember::Layer
{
public:
    // The sea around `map`, the map layer's picture: in this layer it lies
    // where it would lie around the picture in the map layer. Null when the
    // map has no picture to draw on outward.
    static WorldMapSea* create(ember::Sprite* map);

    // Draws only what lies within `area` of the screen (the layer's
    // parent): the rest lies under the screen's opaque bars.
    void drawOnlyWithin(const ember::Rect& area) { _clip.setArea(area); }
    void visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    WorldMapSea() = default;

private:
    bool initAround(ember::Sprite* map);

    ScissorClip _clip;
};
