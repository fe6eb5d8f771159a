// The small formation board of 3 columns by 4 rows on which the arena shows
// a party (another player's details and the versus screen): tile (c, r)
// lies at (60c - 60r, -60 + 30c + 30r) from the board's origin, a diamond
// 120 points wide and 60 high. The tiles only give places; they are never
// added to a screen.
#pragma once

#include <cstdint>

#include "ember/2d/Layer.h"
#include "ember/base/Vector.h"
#include "ember/math/Vec2.h"
#include "game/model/SaveRecords.h"
#include "game/model/Unit.h"
#include "game/ui/BoardArt.h"
#include "game/ui/MapTile.h"

class ArenaScene;
class GameData;
class UserData;

inline constexpr int kArenaBoardColumns = 3;
inline constexpr int kArenaBoardRows = 4;

// Empties `tiles` and fills it with the twelve tiles, row by row.
void buildArenaBoardTiles(ember::Vector<MapTile*>& tiles);

// The tile of that column and row; null when the board has none (a place
// off the grid, which a party from the server is never trusted not to name).
MapTile* findArenaTile(const ember::Vector<MapTile*>& tiles, std::int32_t column, std::int32_t row);

// The first tile whose diamond holds the point (edges excluded), with the
// board's origin at `origin`; null when none does.
MapTile* arenaTileAt(const ember::Vector<MapTile*>& tiles, const ember::Vec2& origin, const ember::Vec2& point);

// A layer of the arena screen that shows parties on the board's tiles.
class ArenaBoardLayer : public ember::Layer
{
public:
    void buildTiles();

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    // The hosting arena screen (not retained; it outlives its layers).
    ArenaScene* ownerScene = nullptr;
    ember::Vector<MapTile*> tiles;
    // Every unit shown, in the order placed.
    ember::Vector<Unit*> units;

protected:
    explicit ArenaBoardLayer(BoardArt::Mode artMode) : _art(artMode, "arena") {}
    ~ArenaBoardLayer() override;

    // The base layer, the shared fields and the tiles; false when the layer
    // fails.
    bool initBoard();
    // A unit of a record standing, idle, on the tile at (column, row) of
    // the board at `origin`, its selection shadow under it and in front of
    // the units behind it; null (with a log line) for a place off the board.
    Unit* placeUnit(const UnitRecord& record, std::int32_t classId, std::int32_t unitId, std::int32_t column,
                    std::int32_t row, const ember::Vec2& origin);

    BoardArt _art;
};
