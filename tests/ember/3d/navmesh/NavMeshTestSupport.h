// The smallest navigation data the tests need, built in code: one flat,
// square tile of walkable ground made through a tile cache, so that agents
// can walk on it and obstacles can be carved out of it.
#pragma once

#include "ember/3d/navmesh/NavigationMesh.h"

namespace ember::test {

// The tile spans [0, kTileWorldSize] on x and z at height 0.
inline constexpr int kTileCells = 32;
inline constexpr float kCellSize = 0.3f;
inline constexpr float kTileWorldSize = kTileCells * kCellSize;

// An autoreleased mesh over the flat tile, or null (the failure is added to
// the running test).
NavigationMesh* createFlatNavigationMesh();

} // namespace ember::test
