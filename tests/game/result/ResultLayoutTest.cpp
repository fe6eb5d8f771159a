// The result screen's numbers that do not need the screen: the reward grid,
// the leaving buttons' spread, the screen's scale, the info panel's place,
// the icons' hit squares and the steps the counts grow by.
#include <gtest/gtest.h>

#include <vector>

#include "game/result/ResultLayout.h"
#include "game/result/RevealCount.h"

namespace {

using ember::Size;
using ember::Vec2;

TEST(ResultLayoutTest, RewardCellsFillRowsOfSixDownward)
{
    const Size screen(960, 640);
    EXPECT_EQ(rewardCell(0, screen), Vec2(326, 440));
    EXPECT_EQ(rewardCell(5, screen), Vec2(326 + 5 * 63, 440));
    EXPECT_EQ(rewardCell(6, screen), Vec2(326, 378));
    EXPECT_EQ(rewardCell(29, screen), Vec2(326 + 5 * 63, 440 - 4 * 62));
    // Half points are cut off toward zero.
    EXPECT_EQ(rewardCell(0, Size(1137, 641.5f)), Vec2(414, 441));
}

TEST(ResultLayoutTest, RetryAndNextStandFurtherApartOnWideScreens)
{
    EXPECT_EQ(leavingButtonSpread(952), 242);
    EXPECT_EQ(leavingButtonSpread(960), 242);
    EXPECT_EQ(leavingButtonSpread(1100), 242);
    EXPECT_EQ(leavingButtonSpread(1101), 262);
    EXPECT_EQ(leavingButtonSpread(1136), 262);
}

TEST(ResultLayoutTest, OnlyAWindowTooNarrowForTheUnitRowsDrawsTheScreenSmaller)
{
    for (const float width : {960.0f, 1024.0f, 1136.0f, 1517.0f}) EXPECT_EQ(resultLayoutScale(width), 1.0f) << width;
    // The 853-point design: laid out 952 wide, where the rows' bars end 6
    // points in and retry (242 left of the middle) clears the formation
    // button (20 to 220).
    const float scale = resultLayoutScale(853.0f);
    EXPECT_LT(scale, 1.0f);
    EXPECT_NEAR(853.0f / scale, 952.0f, 0.01f);
}

TEST(ResultLayoutTest, TheInfoPanelStandsLeftOfTheTouchAndDropsNearTheTop)
{
    EXPECT_EQ(itemInfoPanelPosition(Vec2(400, 378), 640), Vec2(110, 378));
    EXPECT_EQ(itemInfoPanelPosition(Vec2(400, 414), 640), Vec2(110, 414));
    EXPECT_EQ(itemInfoPanelPosition(Vec2(400, 414.5f), 640), Vec2(110, 188.5f));
    EXPECT_EQ(itemInfoPanelPosition(Vec2(400, 440), 640), Vec2(110, 214));
}

TEST(ResultLayoutTest, AnIconIsHitWithinItsSixtyPointSquareEdgesIncluded)
{
    const Vec2 icon(326, 440);
    for (const Vec2 offset : {Vec2(0, 0), Vec2(30, 30), Vec2(-30, -30), Vec2(30, -30), Vec2(-30, 0)}) {
        EXPECT_TRUE(hitsRewardIcon(icon + offset, icon)) << offset.x << ", " << offset.y;
    }
    for (const Vec2 offset : {Vec2(30.5f, 0), Vec2(0, -31), Vec2(31, 31)}) {
        EXPECT_FALSE(hitsRewardIcon(icon + offset, icon)) << offset.x << ", " << offset.y;
    }
}

// The steps a count from 0 takes to reach its target.
std::vector<std::int32_t> countSteps(RevealCount count, std::int32_t target)
{
    std::vector<std::int32_t> steps;
    for (std::int32_t shown = 0; shown < target;) {
        steps.push_back(revealCountStep(count, target - shown));
        shown += steps.back();
    }
    return steps;
}

TEST(ResultLayoutTest, CountsGrowByTheLargestStepSmallerThanWhatIsLeft)
{
    struct Case
    {
        RevealCount count;
        std::int64_t remaining;
        std::int32_t step;
    };
    const Case cases[] = {
        {RevealCount::Gold, 1, 1},          {RevealCount::Gold, 4, 1},         {RevealCount::Gold, 5, 4},
        {RevealCount::Gold, 64, 4},         {RevealCount::Gold, 65, 64},       {RevealCount::Gold, 865, 864},
        {RevealCount::Gold, 2864, 864},     {RevealCount::Gold, 2865, 2864},   {RevealCount::Gold, 112864, 2864},
        {RevealCount::Gold, 112865, 112864}, {RevealCount::Points, 4, 1},      {RevealCount::Points, 5, 4},
        {RevealCount::Points, 65, 64},      {RevealCount::Points, 865, 864},   {RevealCount::Points, 10864, 864},
        {RevealCount::Points, 10865, 10864}, {RevealCount::Points, 2865, 864},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(revealCountStep(c.count, c.remaining), c.step)
            << (c.count == RevealCount::Gold ? "gold " : "points ") << c.remaining;
    }
}

TEST(ResultLayoutTest, ACountLandsExactlyOnItsTarget)
{
    // 17880 gold: six steps of 2864, ten of 64, thirteen of 4, four of 1.
    std::vector<std::int32_t> gold(6, 2864);
    gold.insert(gold.end(), 10, 64);
    gold.insert(gold.end(), 13, 4);
    gold.insert(gold.end(), 4, 1);
    EXPECT_EQ(countSteps(RevealCount::Gold, 17880), gold);
    // 50 points: twelve steps of 4, two of 1.
    std::vector<std::int32_t> points(12, 4);
    points.insert(points.end(), 2, 1);
    EXPECT_EQ(countSteps(RevealCount::Points, 50), points);
}

} // namespace
