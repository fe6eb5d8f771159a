// A blurred copy of the world map that the screen shows over the map through
// a masking image: clear in the middle, opaque toward the rim, so the map
// looks sharp in the middle and soft toward the screen's edges. The screen
// keeps the layer at the map's position and scale; the mask stays put on the
// screen. The blur is drawn in one pass, and only where the mask lets it
// show over the map; wherever the screen shows beyond the map (a wide
// window, a drag past an edge, the map zoomed out), the mask darkens what
// lies there toward the rim as it darkens the map.
#pragma once

#include <string>

#include "ember/2d/Layer.h"
#include "game/world/ScissorClip.h"

class MaskedSprite;

class WorldMapBlur : public ember::Layer
{
public:
    static WorldMapBlur* create();
    bool init() override;

    // Shows the blur through the masking image, stretched over `area` of the
    // layer's parent (the screen, which must hold the layer by then): where
    // the mask is opaque the blur covers the map, where it is clear the map
    // shows as it is, and between them they blend; beyond the map what
    // the screen shows is darkened by the mask's alpha. Without it the
    // blur does not show.
    void showThrough(const std::string& maskImage, const ember::Rect& area);
    // Draws only what lies within `area` of the screen (the layer's
    // parent): the rest lies under the screen's opaque bars.
    void drawOnlyWithin(const ember::Rect& area) { _clip.setArea(area); }
    void visit(ember::Renderer* renderer, const ember::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    WorldMapBlur() = default;

private:
    MaskedSprite* _picture = nullptr;
    ScissorClip _clip;
};
