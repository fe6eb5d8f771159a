// Basic attacks: the hit's delay by class and battle speed, the melee hit on
// the unit held at the start, the turret's eight directions, the warp
// strike's landing, attacks without pictures or without a target, and the
// landing hit itself; a fight of two units to its end.
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourTestSupport.h"

namespace {

using battletest::BattleTest;
using battletest::BehaviourTest;

class BasicAttackTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        place(soldier, 5, 5);
        place(goblin, 6, 5);
    }

    bool played(const std::string& sound) const
    {
        const std::vector<std::string> heard = sounds();
        return std::find(heard.begin(), heard.end(), sound) != heard.end();
    }
};

TEST(BasicShotTable, HitDelayByClass)
{
    struct Case
    {
        std::int32_t classId;
        BasicShot::Kind kind;
        float delay;
    };
    const Case cases[] = {
        {1, BasicShot::Melee, 0.2f},          {2, BasicShot::Arrow, 0.15f},       {55, BasicShot::Arrow, 0.15f},
        {3, BasicShot::Bolt, 0.15f},          {7, BasicShot::Bullet, 0.15f},      {8, BasicShot::FireBall, 0.2f},
        {92, BasicShot::FireBall, 0.2f},      {11, BasicShot::Bottle, 0.15f},     {13, BasicShot::CannonSlug, 0.15f},
        {69, BasicShot::CannonSlug, 0.15f},   {15, BasicShot::SunkenFlame, 0.2f}, {95, BasicShot::SunkenFlame, 0.2f},
        {25, BasicShot::EnergyBall, 0.15f},   {93, BasicShot::EnergyBall, 0.15f}, {84, BasicShot::EnergyThreeBall, 0.15f},
        {96, BasicShot::EnergyThreeBall, 0.15f}, {51, BasicShot::Melee, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        EXPECT_EQ(basicShotOf(c.classId).kind, c.kind);
        EXPECT_EQ(basicShotOf(c.classId).delay, c.delay);
    }
}

TEST_F(BasicAttackTest, AnArrowLeavesAfterItsDelayTimesTheBattleSpeed)
{
    scout->classId = 2;
    place(scout, 4, 5);
    struct Case
    {
        float divisor;
        int notYet; // frames of 1/60 s before the delay
        int leftBy; // frames of 1/60 s just past it
    };
    // 0.075 s fast, 0.15 s normal, 0.3 s slow; an action's clock starts at
    // the frame after it was run.
    const Case cases[] = {{0.5f, 5, 6}, {1.0f, 9, 11}, {2.0f, 18, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        game()->battleSpeed = c.divisor;
        services.calls.clear();
        scout->battle.target = goblin;
        board->toAttackAction(scout, 2001);
        stepper->step(c.notYet);
        EXPECT_FALSE(played("sound/se_bowShot.wav"));
        stepper->step(c.leftBy - c.notYet);
        EXPECT_TRUE(played("sound/se_bowShot.wav"));
        stepper->step(60);
    }
    game()->battleSpeed = 1.0f;
}

TEST_F(BasicAttackTest, AMeleeHitLandsOnTheUnitHeldWhenTheAttackStarted)
{
    soldier->battle.target = goblin;
    board->toAttackAction(soldier, 2001);
    // The goblin walks off and the soldier's eyes turn elsewhere.
    goblin->setPosition(standingPoint(10, 10));
    soldier->battle.target = scout;
    stepper->step(11);
    EXPECT_EQ(goblin->hp, 1000);
    stepper->step(3);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_EQ(goblin->lastAttacker, soldier);
    EXPECT_EQ(scout->hp, 1000);
}

TEST_F(BasicAttackTest, AnAttackWithoutPicturesTakesItsLengthAndTheUnitDecidesAgain)
{
    soldier->battle.target = goblin;
    soldier->battle.actionPhase = kPhaseBusy;
    board->toAttackAction(soldier, 2001);
    EXPECT_EQ(soldier->battle.motionState, kMotionAttack);
    // Eight frames of 0.032 s: 0.256 s, about 16 frames of 1/60 s.
    stepper->step(14);
    EXPECT_EQ(soldier->battle.motionState, kMotionAttack);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseBusy);
    stepper->step(3);
    EXPECT_EQ(soldier->battle.motionState, kMotionIdle);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(soldier->battle.target, nullptr);
    // The hit landed after its 0.2 s, pictures or none.
    EXPECT_LT(goblin->hp, 1000);
}

TEST_F(BasicAttackTest, AnAttackWithoutATargetStandsTheUnitDown)
{
    soldier->battle.actionPhase = kPhaseBusy;
    soldier->battle.target = nullptr;
    board->toAttackAction(soldier, 2001);
    EXPECT_EQ(soldier->battle.motionState, kMotionIdle);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    // A turret the same.
    Unit* turret = addUnit(kTurretClassId, kSidePlayer, 5, 7);
    turret->battle.actionPhase = kPhaseBusy;
    board->toAttackTurretAction(turret);
    EXPECT_EQ(turret->battle.motionState, kMotionIdle);
    EXPECT_EQ(turret->battle.actionPhase, kPhaseDecide);
}

TEST_F(BasicAttackTest, TheTurretFacesOneOfEightDirections)
{
    Unit* turret = addUnit(kTurretClassId, kSidePlayer, 5, 7);
    struct Case
    {
        ember::Vec2 offset;
        std::int32_t facing;
    };
    const Case cases[] = {
        {{50, 20}, 5},  {{50, -19}, 6}, {{50, 0}, 6},    {{50, -20}, 7}, {{-50, -10}, 1},
        {{-50, 10}, 2}, {{-50, 19}, 2}, {{-50, 20}, 3},  {{10, -30}, 0}, {{-39, 30}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        goblin->setPosition(turret->getPosition() + c.offset);
        turret->battle.target = goblin;
        board->toAttackTurretAction(turret);
        EXPECT_EQ(turret->facing, c.facing);
        EXPECT_EQ(turret->battle.motionState, kMotionAttack);
    }
    // The bolt leaves once the three frames of the attack have played.
    services.calls.clear();
    stepper->step(4);
    EXPECT_FALSE(played("sound/se_bowShot.wav"));
    stepper->step(3);
    EXPECT_TRUE(played("sound/se_bowShot.wav"));
    EXPECT_EQ(turret->battle.actionPhase, kPhaseDecide);
}

TEST_F(BasicAttackTest, TheWarpStrikeLands45ShortOfItsTarget)
{
    const ember::Vec2 from = standingPoint(5, 5);
    // From 300 away: 255 along the line.
    EXPECT_TRUE(board->warpLandingPoint(from, from + ember::Vec2(300, 0)).fuzzyEquals(from + ember::Vec2(255, 0), 0.01f));
    // From 30 away the fraction is (30 - 45) / 30 = -0.5: behind the caster.
    EXPECT_EQ(board->warpLandingPoint(from, from + ember::Vec2(30, 0)), from + ember::Vec2(-15, 0));
    // Off the tiles: the nearest tile centre.
    const ember::Vec2 edge = standingPoint(0, 0);
    EXPECT_EQ(board->warpLandingPoint(edge, edge + ember::Vec2(0, -400)), edge);

    // The strike moves the caster there and hands over to the skill.
    soldier->battle.target = goblin;
    goblin->setPosition(from + ember::Vec2(300, 0));
    board->toWarpAttack(soldier, 2142);
    EXPECT_TRUE(soldier->getPosition().fuzzyEquals(from + ember::Vec2(255, 0), 0.01f));
    EXPECT_EQ(soldier->battle.motionState, kMotionCast);
    stepper->step(5);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    // A target gone before the strike: the caster stands and decides again.
    goblin->alive = false;
    soldier->battle.target = goblin;
    soldier->battle.actionPhase = kPhaseBusy;
    board->toWarpAttack(soldier, 2142);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(soldier->battle.motionState, kMotionIdle);
}

TEST_F(BasicAttackTest, TheLandingHitNeedsAFightAndALivingTarget)
{
    // A fallen target: the amount is rolled, nothing lands.
    goblin->lastAttacker = nullptr;
    goblin->alive = false;
    draws.clear();
    board->attackHit(soldier, goblin, 2001);
    EXPECT_EQ(draws, std::vector<std::string>{"R"});
    EXPECT_EQ(goblin->lastAttacker, nullptr);
    goblin->alive = true;
    // Outside the fight nothing at all.
    board->state = kBoardWalking;
    draws.clear();
    board->attackHit(soldier, goblin, 2001);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(goblin->hp, 1000);
    board->state = kBoardFighting;
    // One amount roll (even from an attack of 0), then the hit.
    soldier->attack = 0;
    draws.clear();
    board->attackHit(soldier, goblin, 2001);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front(), "R");
    EXPECT_LT(goblin->hp, 1000);
}

TEST_F(BasicAttackTest, ABottleHealsAFriendAndHurtsAFoe)
{
    scout->classId = 11;
    place(scout, 4, 5);
    soldier->hp = 500;
    scout->battle.target = soldier;
    board->drawBottle(scout, 2001);
    stepper->step(15);
    EXPECT_GT(soldier->hp, 500);
    scout->battle.target = goblin;
    board->drawBottle(scout, 2001);
    stepper->step(15);
    EXPECT_LT(goblin->hp, 1000);
}

TEST_F(BasicAttackTest, TwoUnitsWalkUpAndFightUntilOneFalls)
{
    place(goblin, 10, 5);
    setMacros(soldier, {{1102, 2001}});
    setMacros(goblin, {{1102, 2001}});
    soldier->attack = 300;
    soldier->battle.actionPhase = kPhaseDecide;
    goblin->battle.actionPhase = kPhaseDecide;
    stepper->runUntil([&] { return !goblin->alive || !soldier->alive; }, 3000);
    EXPECT_FALSE(goblin->alive);
    EXPECT_TRUE(soldier->alive);
    EXPECT_GT(soldier->battle.actionCount, 1);
}

class MissingAnimationTest : public BattleTest
{
};

TEST_F(MissingAnimationTest, AMissingAttackAnimationIsLoggedOnce)
{
    BattleBoard* board = openBoard(7, BoardArt::Mode::Full);
    startFight(board);
    Unit* soldier = livingOf(board, kSidePlayer).front();
    Unit* goblin = livingOf(board, kSideEnemy).front();
    soldier->battle.target = goblin;
    testing::internal::CaptureStdout();
    board->toAttackAction(soldier, 2001);
    soldier->battle.target = goblin;
    board->toAttackAction(soldier, 2001);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "missing animation \"" + soldier->classKey + " attack\"";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
}

} // namespace
