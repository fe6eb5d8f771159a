/*
 * Works out where a unit stands from the tile's base: height 2 puts the centre 46 points above it.
 */
#include "game/ui/MapTile.h"

MapTile::MapTile(const ember::Vec2& basePosition, std::int32_t tileColumn, std::int32_t tileRow, float tileHeight)
    : column(tileColumn),
      row(tileRow),
      height(tileHeight),
      centre(basePosition.x, basePosition.y + tileHeight * 23.0f),
      position(basePosition)
{
}

MapTile::~MapTile()
{
    removeAllChildren();
}
