// Stage numbering across the regions, the region after a stage, and the
// shop item levels that follow from it.
#include <gtest/gtest.h>

#include "game/model/Stages.h"

namespace {

// An index counts the stages of the earlier regions and adds the stage minus one. Region 7 stage 7
// follows 5+6+6+6+5+6 = 34 stages, so it has index 34 + 6 = 40. Region 0 is pinned to 0, and
// regions 15 and 16 to 85 whatever the stage.
TEST(Stages, GlobalIndexOfRegionAndStage)
{
    struct Case
    {
        int region, stage, index;
    };
    const Case cases[] = {{0, 1, 0},  {1, 1, 0},   {1, 5, 4},   {2, 1, 5},   {7, 7, 40},  {12, 6, 70},
                          {13, 1, 71}, {14, 8, 84}, {15, 1, 85}, {15, 7, 85}, {16, 1, 85}};
    for (const Case& c : cases) {
        EXPECT_EQ(getStageIndex(c.region, c.stage), c.index) << "region " << c.region << " stage " << c.stage;
    }
}

TEST(Stages, StageCountsOfTheRegions)
{
    const int counts[] = {0, 5, 6, 6, 6, 5, 6, 7, 6, 6, 6, 6, 6, 6, 8, 1, 0};
    for (int region = 0; region <= 16; ++region) {
        EXPECT_EQ(getRegionStageCount(region), counts[region]) << "region " << region;
    }
    EXPECT_EQ(getRegionStageCount(-1), 0);
    // The counts and the numbering describe the same campaign.
    for (int region = 1; region < kRegionCount; ++region) {
        // For region 7 this reads 34 + 7 = 41, the first index of region 8.
        EXPECT_EQ(getStageIndex(region, 1) + getRegionStageCount(region), getStageIndex(region + 1, 1));
    }
}

TEST(Stages, RegionAfterAStageAndTheShopLevelBound)
{
    struct Case
    {
        int stageIndex, regionAfter, bound;
    };
    // The rows stand on both sides of each change: index 22 ends region 4 and 23 opens region 5,
    // where the bound rises to 3. From 71 on there is no next region, so the bound falls back to
    // 1.
    const Case cases[] = {
        {0, 2, 1},   {4, 2, 1},   {5, 3, 2},   {22, 5, 2},  {23, 6, 3},  {40, 8, 3},  {41, 9, 4},
        {58, 11, 4}, {59, 12, 5}, {70, 13, 5}, {71, 0, 1},  {84, 0, 1},  {85, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findRegionAfterStage(c.stageIndex), c.regionAfter) << "stage " << c.stageIndex;
        EXPECT_EQ(shopItemLevelBound(c.stageIndex), c.bound) << "stage " << c.stageIndex;
    }
}

} // namespace
