// The in-order campaign's simple player, played headless from a new game:
// over the first region it clears every stage within the design table's
// allowance of battles, keeps near the table's party level, puts
// its levels only where its units' class ladders lead, and the same seed
// plays the same campaign; up to the sixth region it enters each region
// near the table's level.
#include <gtest/gtest.h>

#include <algorithm>

#include "CampaignRun.h"
#include "ExpectedParty.h"
#include "SimFixture.h"
#include "game/model/ClassTable.h"
#include "game/save/UserData.h"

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
    // Levels bought where they are cheapest keep the party on the curve: it
    // leaves no stage further below the table's level than the band allows.
    const LevelBand band;
    for (const CampaignStage& row : report.stages) {
        EXPECT_TRUE(row.cleared) << row.region << "-" << row.stage;
        EXPECT_LE(row.battles, curve.mostTries()) << row.region << "-" << row.stage;
        EXPECT_GE(row.partyLevel, row.expectedLevel * (1.0 - band.share)) << row.region << "-" << row.stage;
    }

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

// A player who spends the gold on levels stands near the design table at
// each region's first stage: the first regions' gold buys levels at the
// pace their stages ask for. Seeds differ in drops and in the battles a
// stage takes, so more than one is played.
class SeededCampaignTest : public SimFixture, public ::testing::WithParamInterface<std::uint32_t>
{
protected:
    // The campaign of the test's seed up to the region, as `ostrevan-sim
    // campaign --check` checks it: played to its end, with no stall and
    // the first regions entered within the band.
    CampaignReport playChecked(int untilRegion)
    {
        CampaignOptions options;
        options.seed = GetParam();
        options.untilRegion = untilRegion;
        CampaignReport report = playCampaign(curve, options, *env);
        EXPECT_TRUE(report.stoppedAt.empty()) << report.stoppedAt;
        EXPECT_TRUE(report.stalls.empty()) << ::testing::PrintToString(report.stalls);
        const std::vector<std::string> problems = checkEnteringLevels(report);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        return report;
    }
};

using CampaignEntryTest = SeededCampaignTest;

TEST_P(CampaignEntryTest, EachRegionIsEnteredNearTheTablesLevel)
{
    const CampaignReport report = playChecked(6);
    int firstStages = 0;
    for (const CampaignStage& row : report.stages) firstStages += row.stage == 1 ? 1 : 0;
    EXPECT_EQ(firstStages, 6);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CampaignEntryTest, ::testing::Values(1u, 3u, 6u));

// The whole story, as `ostrevan-sim campaign --check` plays it: every stage
// of regions 1-14 cleared within the table's allowance of battles, and the
// first regions entered near the table's level. Seed 7 once stalled at the
// meteor dragon's 100-wave stage.
using CampaignStoryTest = SeededCampaignTest;

TEST_P(CampaignStoryTest, EveryStageIsClearedWithinTheTablesAllowance)
{
    const CampaignReport report = playChecked(14);
    ASSERT_FALSE(report.stages.empty());
    EXPECT_EQ(report.stages.back().region, 14);
    EXPECT_TRUE(report.stages.back().cleared);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CampaignStoryTest, ::testing::Values(2u, 7u));

// A level bought in a class off every unlock path of the unit's ladder
// would raise the level number without making the unit stronger.
TEST_F(CampaignPlayerTest, LevelsGoOnlyWhereTheUnitsLadderLeads)
{
    const CampaignReport report = play();
    ASSERT_TRUE(report.stoppedAt.empty()) << report.stoppedAt;
    const std::vector<UnitRecord>& roster = UserData::getInstance()->roster;
    ASSERT_GE(roster.size(), 4u);
    for (std::size_t place = 0; place < roster.size(); ++place) {
        const std::vector<std::int32_t>& ladder = roleLadder(static_cast<int>(place));
        for (std::int32_t c = 1; c <= kPlayerClassCount; ++c) {
            if (roster[place].classLevels[c - 1] < 2) continue;
            const bool onAPath = std::any_of(ladder.begin(), ladder.end(), [&](std::int32_t rung) {
                return careerPath(rung).count(c) > 0;
            });
            EXPECT_TRUE(onAPath) << "unit " << place << " has " << roster[place].classLevels[c - 1]
                                 << " levels in class " << c;
        }
    }
}

} // namespace
