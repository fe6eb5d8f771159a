// The open sea around the world map: the map's edge drawn on outward (each
// texel of its outermost row and column stretched away from it, its corner
// texels filling the corners) as far as `reach` beyond it, further than a
// drag, a glide or the smallest zoom can take the map from any window's
// edge. So whatever the window's shape and wherever the map is moved, the
// screen shows the map or its sea, never what lies behind. The map's art
// keeps its edge to the sea's plain gradient, so the sea continues it
// without a seam. Opaque, and drawn only where the map is not.
#pragma once

namespace ember {
class Sprite;
}

// A sprite of the map's texture, placed in the map's own coordinates: add it
// to `map` as a child. Null when the map has no picture.
ember::Sprite* makeOpenSea(ember::Sprite* map, float reach);
