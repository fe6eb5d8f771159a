/*
 * Converts between region and stage numbers and a global stage index through one table of first
 * indexes, and derives the shop level bound from it.
 */
#include "game/model/Stages.h"

#include <algorithm>

namespace {

// Index of the first stage of regions 1 to 15.
constexpr int kFirstStageOfRegion[kRegionCount] = {0, 5, 11, 17, 23, 28, 34, 41, 47, 53, 59, 65, 71, 77, 85};

} // namespace

int getStageIndex(int region, int stage)
{
    if (region >= kRegionCount) return kStageCount - 1;
    return kFirstStageOfRegion[std::max(region, 1) - 1] + stage - 1;
}

int getRegionStageCount(int region)
{
    if (region < 1 || region > kRegionCount) return 0;
    const int next = region < kRegionCount ? kFirstStageOfRegion[region] : kStageCount;
    return next - kFirstStageOfRegion[region - 1];
}

int findRegionAfterStage(int stageIndex)
{
    // Region 0 starts at index 0 like region 1.
    for (int region = 0; region <= 13; ++region) {
        // Strictly greater, so a region's own first stage already finds the next region: index 5
        // starts region 2 and gives 3.
        if (kFirstStageOfRegion[std::max(region, 1) - 1] > stageIndex) return region;
    }
    return 0;
}

int shopItemLevelBound(int stageIndex)
{
    // Index 59 finds region 12; 12 / 2.8 = 4.28, cut to 4, gives 5.
    return 1 + static_cast<int>(findRegionAfterStage(stageIndex) / 2.8);
}
