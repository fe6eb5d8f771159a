// The content pack's difficulty curve, checked by fighting a few stages
// headless with the parties the design table expects (the short form of
// ostrevan-sim's sweep): the curve's early stages are won at the expected
// level, a region's last stage is lost a few levels below it, and the same
// seed fights the same battle. Fails when the tables drift off the curve.
#include <gtest/gtest.h>

#include "CareerPolicy.h"
#include "ExpectedParty.h"
#include "SimFixture.h"
#include "StageSweep.h"
#include "SweepReport.h"
#include "game/save/UserData.h"

namespace {

class CampaignCurveTest : public SimFixture
{
protected:
    // Below the level, a region's last stage is fought five levels or five
    // percent below it (the more), as the sweep does.
    std::vector<StageSummary> sweep(std::vector<StageKey> stages, int seeds, bool belowTheLevel = false)
    {
        SweepOptions options;
        options.stages = std::move(stages);
        options.seeds = seeds;
        options.firstSeed = 11;
        options.levelsBelow = belowTheLevel ? 5 : 0;
        options.percentBelow = belowTheLevel ? 5 : 0;
        return sweepStages(curve, options, 1, env->workDir());
    }
};

TEST_F(CampaignCurveTest, TheExpectedPartyStartsAsTheNewGameDoes)
{
    PartyRequest request;
    request.level = curve.expectedLevel(1, 1);
    const PartyPlan plan = buildExpectedParty(request);
    EXPECT_EQ(request.level, 1);
    EXPECT_EQ(plan.capacity, 8);
    std::vector<std::int32_t> classes;
    for (const FormationEntry& place : plan.formation) classes.push_back(place.classId);
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::int32_t> {1, 1, 2, 2}));
}

// A party level is what its four strongest units stand at; the rest of the
// party trails behind them, as the campaign's player leaves it.
TEST_F(CampaignCurveTest, TheExpectedPartyIsGrownAsThePlayerGrowsIt)
{
    PartyRequest request;
    request.region = 9;
    request.stage = 6;
    request.level = curve.expectedLevel(9, 6);
    const PartyPlan plan = buildExpectedParty(request);
    ASSERT_EQ(plan.roster.size(), 12u);
    std::vector<std::int32_t> levels;
    for (const UnitRecord& unit : plan.roster) levels.push_back(unit.level);
    EXPECT_EQ(partyLevelOf(levels), request.level);
    EXPECT_LT(*std::min_element(levels.begin(), levels.end()), request.level);
    for (const UnitRecord& unit : plan.roster) {
        std::int32_t spent = 0;
        for (const std::int32_t classLevel : unit.classLevels) spent += std::max(classLevel - 1, 0);
        EXPECT_EQ(spent, unit.level - 1) << "class " << unit.classId;
    }
}

TEST_F(CampaignCurveTest, ALaterClassNeedsTheLevelsOfItsUnlockPath)
{
    // The thief opens at soldier 6 and archer 6: ten levels spent.
    EXPECT_EQ(careerCost(4), 10);
    EXPECT_TRUE(careerClassLevels(4, 10).empty());
    const std::vector<std::int32_t> levels = careerClassLevels(4, 21);
    ASSERT_EQ(levels.size(), 25u);
    EXPECT_EQ(levels[0], 6);
    EXPECT_EQ(levels[1], 6);
    EXPECT_EQ(levels[3], 11);
}

TEST_F(CampaignCurveTest, OneSeedFightsOneBattle)
{
    const std::vector<StageSummary> first = sweep({{1, 2}}, 1);
    const std::vector<StageSummary> second = sweep({{1, 2}}, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0].digest, 0u);
    EXPECT_EQ(first[0].digest, second[0].digest);
    EXPECT_EQ(first[0].wavesCleared, second[0].wavesCleared);
    EXPECT_EQ(first[0].gold, second[0].gold);
}

TEST_F(CampaignCurveTest, EarlyStagesAreWonAtTheExpectedLevel)
{
    const std::vector<StageSummary> rows = sweep({{1, 1}, {1, 5}, {2, 1}}, 3);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> problems = checkAtLevel(rows, {.leastWinRate = 0.66});
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// A long stage late in the campaign, where monster skills (the dragons'
// summons and breaths) decide more than their statistics.
TEST_F(CampaignCurveTest, ALateLongStageIsWonAtTheExpectedLevel)
{
    const std::vector<StageSummary> rows = sweep({{13, 2}}, 2);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string> problems = checkAtLevel(rows, {.leastWinRate = 0.5});
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// The spider chasm's giant spider, and the witch's keep, whose last stage
// asks for the clerics a party of its level has grown into.
TEST_F(CampaignCurveTest, ARegionsLastStageIsLostBelowTheExpectedLevel)
{
    const std::vector<StageSummary> rows = sweep({{4, 6}, {11, 6}}, 2, true);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> problems = checkBelowLevel(rows, {.mostWinRateBelow = 0.5});
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// Won below the level: a region's end that asks for levels is a problem,
// the first region's end (the tutorial's party wins it at the table's
// level with no weapon), the story's end (a race against its boss's
// strikes) and a stage inside a region are not.
TEST(CurveCheckTest, OnlyARegionsEndThatTestsLevelsMustBeLostBelowThem)
{
    const auto wonBelow = [](int region, int stage) {
        StageSummary row;
        row.region = region;
        row.stage = stage;
        row.seeds = 4;
        row.wins = 4;
        return row;
    };
    const std::vector<std::string> problems
        = checkBelowLevel({wonBelow(1, 5), wonBelow(12, 6), wonBelow(13, 6), wonBelow(14, 8), wonBelow(14, 7)});
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("last stage 12-6", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("last stage 13-6", 0), 0u) << problems[1];
}

} // namespace
