/*
 * Lays out the board's diamond tiles, finds one by grid place or by point, and stands units on
 * them for the arena's layers. Tiles are kept relative to the board's origin, which the caller
 * passes in when placing a unit or testing a point. A layer has to run initBoard before placeUnit,
 * because a unit's place is looked up among the tiles built there.
 */
#include "game/arena/ArenaBoard.h"

#include <cmath>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/model/GameData.h"
#include "game/save/UserData.h"

void buildArenaBoardTiles(ember::Vector<MapTile*>& tiles)
{
    tiles.clear();
    for (int row = 0; row < kArenaBoardRows; ++row) {
        for (int column = 0; column < kArenaBoardColumns; ++column) {
            // One column more moves a tile by (60, 30), one row more by (-60, 30): tile (2, 1)
            // lies at (60, 30).
            const ember::Vec2 position(static_cast<float>(60 * column - 60 * row),
                                       static_cast<float>(-60 + 30 * column + 30 * row));
            auto* tile = new MapTile(position, column, row, 0.0f);
            tiles.pushBack(tile);
            // The vector holds its own reference, so the one from new is given back and the tile
            // lives as long as something keeps it.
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
        // The two terms measure the distance to the diamond's two pairs of parallel sides. A point
        // 40 right of the centre and 5 up gives 15 and 25 and is inside; at 15 up it gives 5 and
        // 35 and is outside.
        if (std::fabs(dy - dx / 2.0f) < 30.0f && std::fabs(dy + dx / 2.0f) < 30.0f) return tile;
    }
    return nullptr;
}

ArenaBoardLayer::~ArenaBoardLayer()
{
    removeAllChildren();
    tiles.clear();
    units.clear();
}

bool ArenaBoardLayer::initBoard()
{
    if (!Layer::init()) return false;
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    // Cleared here, so the host has to set ownerScene after initBoard, not before.
    ownerScene = nullptr;
    units.clear();
    buildTiles();
    return true;
}

void ArenaBoardLayer::buildTiles()
{
    buildArenaBoardTiles(tiles);
}

Unit* ArenaBoardLayer::placeUnit(const UnitRecord& record, std::int32_t classId, std::int32_t unitId,
                                 std::int32_t column, std::int32_t row, const ember::Vec2& origin)
{
    MapTile* tile = findArenaTile(tiles, column, row);
    if (!tile) {
        ember::log("arena: a unit at column %d, row %d has no tile on the board; not shown", column, row);
        return nullptr;
    }
    const ember::Vec2 position = tile->centre + origin;
    Unit* unit = Unit::create(classId, kSidePlayer, unitId, position, record.level, true);
    if (!unit) return nullptr;
    unit->loadRecord(record);
    // The shadow is a child of the layer, not of the unit, so it needs the position set for
    // itself.
    if (unit->selectShadow) {
        unit->selectShadow->setOpacity(200);
        unit->selectShadow->setPosition(position);
        addChild(unit->selectShadow, 9);
    }
    unit->battle.homeTile = tile;
    unit->playIdleAnimation();
    // A lower y gives a higher order, so nearer units cover those behind: y 300 gives 700, y 330
    // gives 670. The shadows at 9 stay below the units as long as y is under 991.
    addChild(unit, 1000 - static_cast<int>(position.y));
    units.pushBack(unit);
    return unit;
}
