// The places of the region buttons and of each region's stage buttons.
#include <gtest/gtest.h>

#include "game/model/CampaignTables.h"
#include "game/world/RegionMapTables.h"

namespace {

using ember::Vec2;

TEST(RegionMapTables, RegionButtons)
{
    EXPECT_EQ(getRegionButtonPosition(1), Vec2(611, 511));
    EXPECT_EQ(getRegionButtonPosition(7), Vec2(1428, 682));
    EXPECT_EQ(getRegionButtonPosition(14), Vec2(1024, 1091));
    EXPECT_EQ(getRegionButtonPosition(15), Vec2(1520, 1120));
    // A damaged stored region centres on region 1 rather than reading past
    // the table.
    for (int region : {0, 16, -1, 2147483647}) {
        EXPECT_FALSE(hasRegionButton(region)) << region;
        EXPECT_EQ(getRegionButtonPosition(region), Vec2(611, 511)) << region;
    }
}

TEST(RegionMapTables, OneStagePlacePerStage)
{
    for (int region = 1; region <= 14; ++region) {
        EXPECT_EQ(getStagePositions(region).size(), getStageList(region).size()) << region;
    }
    EXPECT_EQ(getStagePositions(1).front(), Vec2(370, 458));
    EXPECT_EQ(getStagePositions(1).back(), Vec2(567, 332));
    EXPECT_EQ(getStagePositions(7)[6], Vec2(271, 363));
    EXPECT_EQ(getStagePositions(14).back(), Vec2(250, 529));
    for (int region : {15, 0, 16, -1}) EXPECT_TRUE(getStagePositions(region).empty()) << region;
}

} // namespace
