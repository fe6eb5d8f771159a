// One cell of an isometric board: its grid column and row, a height, whether
// units may stand on it, its base position and its centre, where a unit
// placed on it stands. The battle board, the formation board and the arena's
// opponent grid build their grids from it.
//
// Builders allocate tiles with new, keep them in their own retaining list and
// drop the creation reference. The tile does not place its own node: the
// builder decides whether the node goes anywhere.
#pragma once

#include <cstdint>

#include "ember/2d/Node.h"
#include "ember/math/Vec2.h"

class MapTile : public ember::Node
{
public:
    // Usable until the builder says otherwise; the centre stands 23 points
    // higher per step of height.
    MapTile(const ember::Vec2& position, std::int32_t column, std::int32_t row, float height);
    ~MapTile() override;

    std::int32_t column = 0;
    std::int32_t row = 0;
    float height = 0.0f;
    bool usable = true;
    ember::Vec2 centre;
    ember::Vec2 position;
};
