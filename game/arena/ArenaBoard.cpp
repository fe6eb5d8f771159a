#include "game/arena/ArenaBoard.h"

#include <cmath>

void buildArenaBoardTiles(ember::Vector<MapTile*>& tiles)
{
    tiles.clear();
    for (int row = 0; row < kArenaBoardRows; ++row) {
        for (int column = 0; column < kArenaBoardColumns; ++column) {
            const ember::Vec2 position(static_cast<float>(60 * column - 60 * row),
                                       static_cast<float>(-60 + 30 * column + 30 * row));
            auto* tile = new MapTile(position, column, row, 0.0f);
            tiles.pushBack(tile);
            tile->release();
        }
    }
}

MapTile* findArenaTile(const ember::Vector<MapTile*>& tiles, std::int32_t column, std::int32_t row)
{
    for (MapTile* tile : tiles) {
        if (tile->column == column && tile->row == row) return tile;
    }
    return nullptr;
}

MapTile* arenaTileAt(const ember::Vector<MapTile*>& tiles, const ember::Vec2& origin, const ember::Vec2& point)
{
    const ember::Vec2 base(std::trunc(origin.x), std::trunc(origin.y));
    for (MapTile* tile : tiles) {
        const float dx = point.x - (base.x + tile->position.x);
        const float dy = point.y - (base.y + tile->position.y);
        if (std::fabs(dy - dx / 2.0f) < 30.0f && std::fabs(dy + dx / 2.0f) < 30.0f) return tile;
    }
    return nullptr;
}
