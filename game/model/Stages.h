// The numbering of the 86 stages across the 15 regions, and the per-stage
// values the world map rolls from it.
#pragma once

#include <cstdint>

inline constexpr int kRegionCount = 15;
// Regions 1 to 14 hold 5 to 8 stages each; region 15 is one endless stage.
inline constexpr int kStageCount = 86;

// The global stage index, 0 to 85, of a stage (from 1) of a region (1 to
// 15). Region 15, and any region above, gives 85 whatever the stage;
// regions below 1 count as region 1.
int getStageIndex(int region, int stage);

// How many stages a region has: 5 to 8 for regions 1 to 14, 1 for region
// 15, 0 for any other number.
int getRegionStageCount(int region);

// The first region (0 to 13) whose first stage index lies beyond the given
// index, or 0 when none does: the following region for a stage of regions
// 1 to 12, and 0 from index 71 (region 13) up.
int findRegionAfterStage(int stageIndex);

// The highest shop item level of a stage: 1 + (the following region / 2.8),
// so 1 in region 1 up to 5 in regions 11 and 12, and 1 from region 13 on.
int shopItemLevelBound(int stageIndex);
