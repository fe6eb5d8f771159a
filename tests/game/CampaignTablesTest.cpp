// The campaign's wave table, its sums and the region names.
#include <gtest/gtest.h>

#include <numeric>

#include "GameTestSupport.h"
#include "game/model/CampaignTables.h"

namespace {

using gametest::GameTest;
using Waves = std::vector<std::int32_t>;

// Checks the campaign's lookups against written-out numbers: the wave list of each region, single
// stages, running totals and region names. The lists are the base, and the sums below follow from
// them, so a changed wave count must be carried into the region sums and the totals as well.
// Regions and stages count from 1, and the tests also pass values outside the table, for which the
// lookups give empty, zero or capped results.
TEST(CampaignTables, StageListsByRegion)
{
    EXPECT_EQ(getStageList(1), Waves({10, 10, 10, 12, 15}));
    EXPECT_EQ(getStageList(7), Waves({30, 30, 40, 40, 40, 45, 50}));
    EXPECT_EQ(getStageList(14), Waves({50, 60, 70, 80, 90, 100, 100, 100}));
    EXPECT_EQ(getStageList(15), Waves({10}));
    for (int region : {0, 16, -1}) EXPECT_TRUE(getStageList(region).empty()) << region;

    // The sums cover the regions whose lists are not spelled out above. Region 1, for example,
    // gives 10 + 10 + 10 + 12 + 15 = 57.
    const std::int32_t regionWaves[]
        = {57, 85, 105, 140, 145, 200, 275, 240, 270, 330, 370, 430, 450, 650, 10};
    for (int region = 1; region <= 15; ++region) {
        const Waves waves = getStageList(region);
        EXPECT_EQ(std::accumulate(waves.begin(), waves.end(), 0), regionWaves[region - 1]) << region;
    }
}

TEST(CampaignTables, SingleStagesAndTheirBounds)
{
    struct Case
    {
        int region, stage;
        bool valid;
        std::int32_t waves;
        bool last;
    };
    const Case cases[] = {
        {1, 1, true, 10, false},  {1, 4, true, 12, false}, {1, 5, true, 15, true},
        {1, 6, false, 0, false},  {1, 0, false, 0, false}, {14, 7, true, 100, false},
        {14, 8, true, 100, true}, {15, 1, true, 10, true}, {15, 2, false, 0, false},
        {16, 0, false, 0, false}, {0, 1, false, 0, false}, {-3, 1, false, 0, false},
    };
    // A stage outside the table has no waves and is never the last one.
    for (const Case& c : cases) {
        EXPECT_EQ(isValidStage(c.region, c.stage), c.valid) << c.region << "-" << c.stage;
        EXPECT_EQ(getStageWaveCount(c.region, c.stage), c.waves) << c.region << "-" << c.stage;
        EXPECT_EQ(isLastStage(c.region, c.stage), c.last) << c.region << "-" << c.stage;
    }
}

TEST(CampaignTables, TotalWavesUpToAStage)
{
    struct Case
    {
        int region, stage;
        std::int32_t total;
    };
    // A total is all earlier regions plus the stages up to the given one: region 2, stage 1 is 57
    // + 10 = 67. A stage of 0 or less adds nothing, so region 3 gives 57 + 85 = 142. Region 15
    // differs: it counts in full at any stage, 3747 + 10 = 3757.
    const Case cases[] = {
        {1, 1, 10},
        {1, 5, 57},
        {2, 1, 67},
        {3, 0, 142},
        {3, -4, 142},
        {14, 8, 3747},
        {15, 7, 3757},
        {15, 0, 3757},
        {15, 1, 3757},
        {0, 3, 0},
        {-1, 1, 0},
        // Beyond the table: the whole region, and every region.
        {1, 9, 57},
        {14, 99, 3747},
        {16, 1, 3757},
        {16, 0, 3757},
        {2147483647, 2147483647, 3757},
        {1, 2147483647, 57},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTotalWaveCount(c.region, c.stage), c.total) << c.region << "-" << c.stage;
    }
}

class RegionNameTest : public GameTest
{};

TEST_F(RegionNameTest, NamesComeFromTheTextTable)
{
    // Regions 1 to 14 use the ids from 21260 on, so region 14 is 21273. Region 15 breaks the row
    // and uses 21341; the text at 21274 would show up if the row were simply continued.
    writeTablesWithTexts({{21260, "Plains", "", ""},
                          {21273, "Abyss Gate", "", ""},
                          {21274, "not a region", "", ""},
                          {21341, "The Deep", "", ""}});

    EXPECT_EQ(getStateName(1), "Plains");
    EXPECT_EQ(getStateName(14), "Abyss Gate");
    EXPECT_EQ(getStateName(15), "The Deep");
    // A region whose text is absent gives an error string with the id, while a number outside 1 to
    // 15 gives an empty name.
    EXPECT_EQ(getStateName(2), "error: 21261");
    for (int region : {0, 16, -1}) EXPECT_EQ(getStateName(region), "") << region;
}

} // namespace
