// What a new game starts with, and where the formation tutorial has its
// units stand. The game builds the new slot and the tutorial's arrow from
// these, and every check that plays a new game reads them here too, so the
// two cannot drift apart.
#pragma once

#include <cstdint>

struct StartingUnit
{
    std::int32_t classId;
    std::int32_t nameText;
};

// Two soldiers and two archers, in roster order (ids 10001 to 10004).
inline constexpr StartingUnit kStartingUnits[] = {{1, 40201}, {1, 40203}, {2, 40202}, {2, 40204}};

struct StartingItems
{
    std::int32_t itemId;
    int copies;
};

// The bag of a new game, in this order, every item at level 1; the units
// wear nothing until the player puts something on.
inline constexpr StartingItems kStartingBag[] = {{10001, 4}, {20001, 4}};
inline constexpr std::int32_t kStartingItemLevel = 1;

struct BoardTile
{
    std::int32_t column;
    std::int32_t row;
};

// The tiles the tutorial's arrow offers, in the order it offers them: the
// front row's middle, then its sides and the tile behind.
inline constexpr BoardTile kTutorialTiles[] = {{1, 1}, {0, 1}, {2, 1}, {1, 2}};
