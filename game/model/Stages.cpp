#include "game/model/Stages.h"

#include <algorithm>

namespace {

// Index of the first stage of regions 1 to 15.
constexpr int kFirstStageOfRegion[kRegionCount] = {0, 5, 11, 17, 23, 28, 34, 41, 47, 53, 59, 65, 71, 77, 85};

// Waves per stage, region by region.
const std::vector<int> kWavesPerStage[kRegionCount] = {
    {10, 10, 10, 12, 15},
    {10, 10, 15, 15, 15, 20},
    {10, 15, 15, 20, 20, 25},
    {20, 20, 20, 25, 25, 30},
    {20, 25, 30, 30, 40},
    {20, 30, 35, 35, 40, 40},
    {30, 30, 40, 40, 40, 45, 50},
    {30, 30, 40, 40, 50, 50},
    {30, 40, 40, 50, 50, 60},
    {40, 50, 50, 60, 60, 70},
    {40, 50, 60, 70, 70, 80},
    {50, 60, 70, 80, 80, 90},
    {50, 60, 70, 80, 90, 100},
    {50, 60, 70, 80, 90, 100, 100, 100},
    {10},
};

} // namespace

int getStageIndex(int region, int stage)
{
    if (region >= kRegionCount) return kStageCount - 1;
    return kFirstStageOfRegion[std::max(region, 1) - 1] + stage - 1;
}

int findRegionAfterStage(int stageIndex)
{
    // Region 0 starts at index 0 like region 1.
    for (int region = 0; region <= 13; ++region) {
        if (kFirstStageOfRegion[std::max(region, 1) - 1] > stageIndex) return region;
    }
    return 0;
}

int shopItemLevelBound(int stageIndex)
{
    return 1 + static_cast<int>(findRegionAfterStage(stageIndex) / 2.8);
}

std::vector<int> getStageList(int region)
{
    if (region < 1 || region > kRegionCount) return {};
    return kWavesPerStage[region - 1];
}
