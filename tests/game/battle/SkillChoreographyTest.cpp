// The pieces the casts share: the repeat target's pick, the cast marks and
// their budget, the gathering of ether, the knock-backs and the spin's
// strike.
#include <gtest/gtest.h>

#include "SkillTestSupport.h"

namespace {

using battletest::SkillTest;

class SkillChoreographyTest : public SkillTest
{
protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        place(soldier, 5, 5);
        place(goblin, 6, 5);
    }
};

TEST_F(SkillChoreographyTest, TheRepeatTargetIsARandomStandingUnitAndTheFallenLeaveTheList)
{
    Unit* second = addUnit(51, kSideEnemy, 7, 5);
    Unit* third = addUnit(51, kSideEnemy, 8, 5);
    readySkill(soldier, 2110, goblin, {goblin, second, third}, 1, 4);
    goblin->alive = false;
    third->alive = false;
    draws.clear();
    EXPECT_EQ(board->pickSkillTarget(soldier), second);
    ASSERT_EQ(soldier->skillTargets.size(), 1u);
    EXPECT_EQ(soldier->skillTargets.at(0), second);
    // One standing unit needs no draw; more draw an index.
    EXPECT_TRUE(draws.empty());
    goblin->alive = true;
    readySkill(soldier, 2110, goblin, {goblin, second}, 1, 4);
    board->random.script({1});
    EXPECT_EQ(board->pickSkillTarget(soldier), second);
    // A unit gone from the board stays in the list.
    second->valid = false;
    readySkill(soldier, 2110, goblin, {second}, 1, 4);
    EXPECT_EQ(board->pickSkillTarget(soldier), second);
    second->valid = true;
    second->alive = false;
    EXPECT_EQ(board->pickSkillTarget(soldier), nullptr);
    EXPECT_TRUE(soldier->skillTargets.empty());
}

TEST_F(SkillChoreographyTest, CastMarksKeepToTheParticleBudget)
{
    const ember::Vec2 at = soldier->getPosition();
    board->liveParticleCount = 9;
    board->showChargeEffect(at);
    EXPECT_EQ(board->liveParticleCount, 10);
    board->showRisingEffect(at);
    EXPECT_EQ(board->liveParticleCount, 10);
    stepper->step(17);
    ASSERT_EQ(board->liveParticleCount, 9);
    board->liveParticleCount = 0;
    board->showRisingEffect(at);
    board->showChargeEffect(at);
    EXPECT_EQ(board->liveParticleCount, 2);
    // The charge mark lasts a quarter second, the rising one 2.25.
    stepper->step(17);
    EXPECT_EQ(board->liveParticleCount, 1);
    stepper->step(120);
    EXPECT_EQ(board->liveParticleCount, 0);
    // The magic circle: a board effect under the unit.
    const std::size_t before = board->effectSprites.size();
    board->showCastEffect(soldier);
    ASSERT_EQ(board->effectSprites.size(), before + 1);
    EXPECT_EQ(board->effectSprites.back()->getLocalZOrder(), soldier->getLocalZOrder() - 1);
}

TEST_F(SkillChoreographyTest, GatheredEtherGoesToEveryStandingUnitOfTheCastersSide)
{
    addUnit(5, kSidePlayer, 2, 2);
    Unit* fallen = addUnit(5, kSidePlayer, 2, 4);
    fallen->alive = false;
    board->playerEther = 0;
    board->enemyEther = 0;
    board->startGatherEther(soldier);
    EXPECT_EQ(board->liveParticleCount, 1);
    // The soldier, the scout and the healer: 4, 8 and 5.
    board->random.script({4, 8, 5});
    stepper->step(3);
    EXPECT_EQ(board->playerEther, 17);
    EXPECT_EQ(board->enemyEther, 0);
    EXPECT_EQ(host.etherBalls, 3);
    EXPECT_EQ(board->liveParticleCount, 0);
    // Doubled for the double-ether special, and the enemy's pool for the
    // enemy's side.
    goblin->specialSkill = kSpecialDoubleKillEther;
    board->random.script({6});
    board->startGatherEther(goblin);
    stepper->step(3);
    EXPECT_EQ(board->enemyEther, 12);
}

TEST_F(SkillChoreographyTest, AGatheringWhoseCasterWentGivesItsPlaceBackAndLeavesItsParticle)
{
    board->playerEther = 0;
    const std::size_t before = board->particles.size();
    board->startGatherEther(soldier);
    ASSERT_EQ(board->particles.size(), before + 1);
    // Held here, so that a particle taken away reads as a failure, not as
    // freed memory.
    ember::Node* particle = board->particles.back();
    particle->retain();
    soldier->valid = false;
    stepper->step(3);
    EXPECT_EQ(board->playerEther, 0);
    EXPECT_EQ(board->liveParticleCount, 0);
    // Still on the board two seconds on: nothing took it away.
    stepper->step(120);
    EXPECT_EQ(particle->getParent(), board);
    EXPECT_TRUE(board->particles.contains(particle));
    EXPECT_EQ(board->liveParticleCount, 0);
    particle->release();
    soldier->valid = true;
}

TEST_F(SkillChoreographyTest, AKnockBackStrikesOnlyWhoeverStandsWhereTheStruckUnitWouldLand)
{
    const ember::Vec2 landing = board->getKnockBackPoint(soldier->getPosition(), goblin->getPosition());
    // Nobody there: only the mark for the struck unit's next reaction.
    board->knockBackUnit(soldier, goblin, 50, 2107);
    EXPECT_EQ(goblin->battle.disabledKind, 4);
    EXPECT_EQ(goblin->hp, 1000);
    EXPECT_EQ(scout->hp, 1000);
    // Whoever stands there, of either side, takes the amount.
    scout->setPosition(landing + ember::Vec2(29, 7));
    board->knockBackUnit(soldier, goblin, 50, 2107);
    EXPECT_LT(scout->hp, 1000);
    EXPECT_EQ(goblin->hp, 1000);
}

TEST_F(SkillChoreographyTest, KnockBackPointsStayOnTheBoard)
{
    struct Case
    {
        int fromColumn, fromRow, column, row;
    };
    const Case cases[] = {{1, 5, 0, 5}, {10, 5, 11, 5},   {5, 1, 5, 0}, {5, 10, 5, 11},
                          {1, 1, 0, 0}, {10, 10, 11, 11}, {3, 5, 4, 5}, {5, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        const ember::Vec2 point = board->getKnockBackPoint(standingPoint(c.fromColumn, c.fromRow),
                                                           standingPoint(c.column, c.row));
        const MapTile* tile = board->findTileAt(point, false);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->usable);
    }
}

TEST_F(SkillChoreographyTest, TheShoveMarksEveryEnemyWithin90ButTheTarget)
{
    Unit* near = addUnit(51, kSideEnemy, 5, 6);
    Unit* far = addUnit(51, kSideEnemy, 8, 5);
    scout->setPosition(soldier->getPosition() + ember::Vec2(20, 0));
    near->setPosition(soldier->getPosition() + ember::Vec2(0, 89));
    soldier->battle.target = goblin;
    goblin->setPosition(soldier->getPosition() + ember::Vec2(30, 0));
    board->knockBackAround(soldier, 2125);
    EXPECT_EQ(near->battle.disabledKind, 4);
    EXPECT_EQ(goblin->battle.disabledKind, 0);
    EXPECT_EQ(far->battle.disabledKind, 0);
    EXPECT_EQ(scout->battle.disabledKind, 0);
    // Not outside the fight.
    near->battle.disabledKind = 0;
    board->state = kBoardWalking;
    board->knockBackAround(soldier, 2125);
    EXPECT_EQ(near->battle.disabledKind, 0);
    board->state = kBoardFighting;
}

TEST_F(SkillChoreographyTest, TheSpinStrikesEnemiesWithin135ForAnAmountRollOfTheAttack)
{
    soldier->attack = 10;
    goblin->setPosition(soldier->getPosition() + ember::Vec2(134, 0));
    Unit* beyond = addUnit(51, kSideEnemy, 9, 9);
    beyond->setPosition(soldier->getPosition() + ember::Vec2(0, 136));
    struct Case
    {
        std::int32_t attack;
        double roll;
        std::int32_t base;
    };
    // [0.7 A, 1.3 A): 7 to 12 from an attack of 10; never below 1.
    const Case cases[] = {{10, 0.0, 7}, {10, 0.999999, 12}, {10, 0.5, 10}, {0, 0.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << " " << c.roll);
        soldier->attack = c.attack;
        goblin->hp = 1000;
        const std::int32_t expected = board->computeDamage(soldier, goblin, c.base, 2132);
        board->random.script({c.roll});
        services.calls.clear();
        board->spinStrike(soldier, 2132);
        EXPECT_EQ(goblin->hp, 1000 - expected);
        EXPECT_EQ(beyond->hp, 1000);
        EXPECT_EQ(scout->hp, 1000);
        EXPECT_EQ(sounds().back(), "sound/se_wheelWind.wav");
    }
    // With nobody in reach it still whirls.
    goblin->alive = false;
    services.calls.clear();
    board->spinStrike(soldier, 2132);
    EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_wheelWind.wav"});
}

} // namespace
