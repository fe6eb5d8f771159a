// Which tile lies under a point.
#include <cmath>

#include "game/battle/board/BattleBoard.h"

MapTile* BattleBoard::findTileAt(const ember::Vec2& point, bool withCamera) const
{
    const ember::Vec2 shift = withCamera ? boardOrigin + cameraPosition : boardOrigin;
    for (MapTile* tile : tiles) {
        const ember::Vec2 offset = point - (tile->centre + shift);
        // Inside the tile's 120 x 60 diamond, edges excluded.
        if (std::fabs(offset.x) / 2.0f + std::fabs(offset.y) < 30.0f) return tile;
    }
    return nullptr;
}
