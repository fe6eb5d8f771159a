// The small formation board of 3 columns by 4 rows on which the arena shows
// a party (another player's details and the versus screen): tile (c, r)
// lies at (60c - 60r, -60 + 30c + 30r) from the board's origin, a diamond
// 120 points wide and 60 high. The tiles only give places; they are never
// added to a screen.
#pragma once

#include <cstdint>

#include "ember/base/Vector.h"
#include "ember/math/Vec2.h"
#include "game/battle/MapTile.h"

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
