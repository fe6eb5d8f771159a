// The class check on two ends of the class tree: a class the story's
// parties hold from the first region, and one whose unlock asks for more
// levels than the story's expected parties have, judged on the endless
// stage where its first battle of ten waves counts as a won battle.
#include <gtest/gtest.h>

#include "ClassCheck.h"
#include "SimFixture.h"
#include "game/model/CampaignTables.h"

namespace {

class ClassCheckTest : public SimFixture
{
protected:
    ClassVerdict check(std::int32_t classId)
    {
        SweepOptions options;
        options.seeds = 1;
        options.firstSeed = 3;
        options.levelsBelow = 5;
        options.percentBelow = 5;
        const std::vector<ClassVerdict> verdicts = checkClasses(curve, options, classId);
        EXPECT_EQ(verdicts.size(), 1u);
        return verdicts.empty() ? ClassVerdict {} : verdicts.front();
    }
};

TEST_F(ClassCheckTest, AStartingClassIsJudgedInTheFirstRegion)
{
    const ClassVerdict soldier = check(1);
    ASSERT_TRUE(soldier.reached);
    EXPECT_EQ(soldier.first.region, 1);
    EXPECT_EQ(soldier.atFirst.firstBattleWinRate(), soldier.atFirst.winRate());
    ASSERT_FALSE(soldier.aloneBelow.empty());
    EXPECT_EQ(soldier.aloneBelow.front().region, 1);
}

TEST_F(ClassCheckTest, AClassThatCrowdsOutThePartyIsJudgedByThePartyFieldingIt)
{
    // Two cannoneers at the head push a healer out of the formation and
    // lose the frozen north's last stage; the expected party, which fields
    // cannoneers of its own accord, wins it.
    const ClassVerdict cannoneer = check(13);
    ASSERT_TRUE(cannoneer.reached);
    EXPECT_LT(cannoneer.atRegionEnd.firstBattleWinRate(), 0.7);
    EXPECT_TRUE(cannoneer.fielded);
    EXPECT_TRUE(cannoneer.useful());
}

TEST_F(ClassCheckTest, AClassBeyondTheStoryIsJudgedOnTheEndlessStage)
{
    const ClassVerdict wizard = check(25);
    ASSERT_TRUE(wizard.reached);
    EXPECT_EQ(wizard.first.region, kEndlessRegion);
    // Nobody outlives the endless records, so the stage itself is never won;
    // the party's first block of ten waves is.
    EXPECT_EQ(wizard.atFirst.wins, 0);
    EXPECT_TRUE(wizard.useful());
    ASSERT_EQ(wizard.aloneBelow.size(), 1u);
    EXPECT_EQ(wizard.aloneBelow.front().region, kEndlessRegion);
    EXPECT_FALSE(wizard.trivialises());
}

} // namespace
