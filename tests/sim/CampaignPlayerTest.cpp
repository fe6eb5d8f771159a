// The in-order campaign's simple player, played headless from a new game
// over the first region: it clears every stage within the design table's
// allowance of battles, climbs at least to the table's party level, and the
// same seed plays the same campaign.
#include <gtest/gtest.h>

#include "CampaignRun.h"
#include "SimFixture.h"

namespace {

class CampaignPlayerTest : public SimFixture
{
protected:
    CampaignReport play()
    {
        CampaignOptions options;
        options.seed = 5;
        options.untilRegion = 1;
        return playCampaign(curve, options, *env);
    }
};

TEST_F(CampaignPlayerTest, TheFirstRegionIsClearedWithinTheAllowanceTheSameWayEachTime)
{
    const CampaignReport report = play();
    EXPECT_TRUE(report.stoppedAt.empty()) << report.stoppedAt;
    EXPECT_TRUE(report.stalls.empty()) << ::testing::PrintToString(report.stalls);
    ASSERT_EQ(report.stages.size(), 5u);
    for (const CampaignStage& row : report.stages) {
        EXPECT_TRUE(row.cleared) << row.region << "-" << row.stage;
        EXPECT_LE(row.battles, curve.mostTries()) << row.region << "-" << row.stage;
    }
    // Levels bought where they are cheapest keep the party on the curve.
    EXPECT_GE(report.stages.back().partyLevel, report.stages.back().expectedLevel);

    const CampaignReport again = play();
    ASSERT_EQ(again.stages.size(), report.stages.size());
    for (std::size_t i = 0; i < report.stages.size(); ++i) {
        EXPECT_EQ(again.stages[i].battles, report.stages[i].battles);
        EXPECT_EQ(again.stages[i].partyLevel, report.stages[i].partyLevel);
        EXPECT_EQ(again.stages[i].gold, report.stages[i].gold);
        EXPECT_EQ(again.stages[i].gameSeconds, report.stages[i].gameSeconds);
        EXPECT_EQ(again.stages[i].classes, report.stages[i].classes);
    }
}

} // namespace
