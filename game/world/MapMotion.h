// How the world map moves under the finger and on its own: the drag that
// slows as an edge of the map comes inside the screen, the glide after the
// finger lifts with its spring back to the edges, and the zoom steps of a
// pinch. Plain arithmetic, one axis or one value at a time, so the screen's
// touch handlers and per-frame glide stay thin.
#pragma once

#include "ember/math/Vec2.h"

// The map's size at scale 1.
inline constexpr float kWorldMapWidth = 2000.0f;
inline constexpr float kWorldMapHeight = 1600.0f;
// A pinch move or a mouse-wheel notch changes the scale by one step,
// whatever the change of finger distance.
inline constexpr float kMapZoomStep = 0.03f;
inline constexpr float kMinMapScale = 0.7f;
inline constexpr float kMaxMapScale = 1.2f;
// A glide whose step falls to this length has stopped.
inline constexpr float kGlideStopLength = 0.1f;

// The share (0 to 1) of a drag that moves the map along one axis: all of it
// while the map covers the screen, less the further an edge of the map has
// come inside, none once it is a full screen inside. `position` is where
// the map's left (or bottom) edge lies on the screen, `extent` its scaled
// size, `view` the screen's.
float dragFactor(float position, float extent, float view);

// The map's scale after one zoom event: `steps` zoom steps up (positive) or
// down (negative), kept within kMinMapScale to kMaxMapScale.
float zoomMapScale(float scale, float steps);

// One pinch move: the fingers moved apart (one step up), together (one
// step down) or kept their distance (no change).
float pinchMapScale(float scale, float previousDistance, float distance);

// One frame of the glide.
struct GlideFrame
{
    // How far the map moves this frame.
    ember::Vec2 step;
    // The velocity left for the next frame.
    ember::Vec2 velocity;
    // The step was short enough to end the glide.
    bool stopped = false;
};

// The glide over a frame of `dt` seconds: a spring pulls an axis whose
// edge is inside the screen back (and stops that axis's glide), the
// velocity decays, and the map moves by the spring less the velocity (the
// velocity is the negated drag step). A map smaller than the screen on an
// axis is kept between the screen's edges instead. `position` is where the
// map's bottom left corner lies on the screen, `extent` its scaled size,
// `view` the screen's.
GlideFrame glideMap(const ember::Vec2& position, const ember::Vec2& extent, const ember::Vec2& view,
                    const ember::Vec2& velocity, float dt);
