// The action step: when a unit attacks, walks or waits; the reach of
// weapons and skills; what casting a skill costs (ether, slot and shared
// cooldowns); the waypoints and the time of a walk.
#include <gtest/gtest.h>

#include "BehaviourTestSupport.h"

namespace {

using battletest::BehaviourTest;

// The tests set up one situation, call runUnitAction and read the unit's battle record:
// actionCount rises when an attack or cast begins, motionState tells attack, walk or idle, and
// actionPhase turns busy once the unit has acted.
class ActionStepTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        place(soldier, 5, 5);
        // 100 is above the longest charge used here, the alchemist's 70, so a unit is not held
        // back by its charge unless a test lowers it.
        soldier->battle.charge = 100.0f;
        scout->battle.charge = 100.0f;
        goblin->battle.charge = 100.0f;
    }

    // The soldier ready to cast a skill from a slot at a target.
    void readyToCast(Unit* caster, std::int32_t skill, Unit* target, int slot)
    {
        aimAt(caster, target, skill, slot);
        // An action sets the charge back to 0, so a second cast in the same test needs it filled
        // again.
        caster->battle.charge = 100.0f;
    }
};

TEST_F(ActionStepTest, AttacksOnlyInReachWithItsChargeFull)
{
    place(goblin, 6, 5);
    aimAt(soldier, goblin, 2001);
    board->runUnitAction(soldier);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseBusy);
    EXPECT_EQ(soldier->battle.motionState, kMotionAttack);
    EXPECT_EQ(soldier->battle.actionCount, 1);
    EXPECT_FALSE(soldier->battle.slotUsed[0]) << "attacks do not use up their slot";
    EXPECT_EQ(soldier->battle.charge, 0.0f);

    // Speed 8 charges for 15 - 8 = 7 frames; the alchemist for 70.
    struct Case
    {
        std::int32_t classId;
        float charge;
        bool attacks;
    };
    // The limit is inclusive: with a need of 7 frames, 6.9 does not attack and 7.0 does.
    const Case cases[] = {{1, 6.9f, false}, {1, 7.0f, true}, {11, 69.0f, false}, {11, 70.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << " at " << c.charge);
        // The case before may have left the soldier attacking. Without this reset the check on
        // motionState could pass on the old attack.
        soldier->stopAllActions();
        soldier->classId = c.classId;
        soldier->battle.motionState = kMotionIdle;
        aimAt(soldier, goblin, 2001);
        soldier->battle.charge = c.charge;
        board->runUnitAction(soldier);
        EXPECT_EQ(soldier->battle.motionState == kMotionAttack, c.attacks);
    }
    // The loop ends with class 11, whose longer charge would change the next check.
    soldier->classId = 1;
    // Unable to act (buff 13): no attack.
    soldier->stopAllActions();
    soldier->battle.motionState = kMotionIdle;
    board->attachBuff(soldier, 13, 5);
    aimAt(soldier, goblin, 2001);
    board->runUnitAction(soldier);
    // Charge and reach are as in the attack above, so the buff makes the difference.
    EXPECT_NE(soldier->battle.motionState, kMotionAttack);
}

TEST_F(ActionStepTest, ACannoneerTooCloseBacksOffHalfTheWay)
{
    // Class 13 fights from 270 up; at 200 with a reach of 360 it steps back
    // by 180 / 360 of the line.
    place(soldier, 1, 1);
    place(scout, 5, 5);
    scout->classId = 13;
    scout->range = 4;
    scout->weaponType = 0;
    // 200 is inside the reach of 4 x 90 = 360 but below the 270 from which this class fights.
    goblin->setPosition(scout->getPosition() + ember::Vec2(200, 0));
    aimAt(scout, goblin, 2001);
    EXPECT_EQ(board->getAttackRange(scout, 0), 360.0f);
    // The target stands to the right, so the step goes left: 200 x 180 / 360 = 100.
    const ember::Vec2 expected = scout->getPosition() + ember::Vec2(-100, 0);
    EXPECT_EQ(board->getNextMovePoint(scout), expected);
    board->runUnitAction(scout);
    EXPECT_EQ(scout->battle.actionCount, 0);
    EXPECT_EQ(scout->battle.motionState, kMotionWalk);
    // An archer within 90 does not shoot either.
    scout->stopAllActions();
    scout->classId = 2;
    scout->range = 3;
    scout->battle.motionState = kMotionIdle;
    // 80 is under the archer's lower limit of 90, though well inside its reach.
    goblin->setPosition(scout->getPosition() + ember::Vec2(80, 0));
    aimAt(scout, goblin, 2001);
    board->runUnitAction(scout);
    EXPECT_EQ(scout->battle.actionCount, 0);
}

TEST_F(ActionStepTest, ABlockedUnitNeitherAttacksNorCastsButKeepsStepping)
{
    place(goblin, 6, 5);
    place(scout, 5, 5);
    scout->setPosition(soldier->getPosition() + ember::Vec2(20, 5));
    // This confirms the setup: the goblin is in reach and the charge is full, so the scout in the
    // way is what stops the attack.
    EXPECT_EQ(board->findBlockingUnit(soldier), scout);
    aimAt(soldier, goblin, 2001);
    board->runUnitAction(soldier);
    EXPECT_EQ(soldier->battle.actionCount, 0);
    EXPECT_EQ(soldier->battle.motionState, kMotionWalk);
    // Two units on one point are 1 apart, never 0.
    EXPECT_EQ(boardDistance(soldier->getPosition(), soldier->getPosition()), 1.0f);
}

TEST_F(ActionStepTest, ReachOfWeaponsAndSkills)
{
    struct Case
    {
        std::int32_t range;
        std::int32_t weapon;
        std::int32_t action;
        int extra;
        float reach;
    };
    // The reach is 90 per point of range, plus 36 for weapon kinds 3, 5 and 10, plus the extra as
    // it stands. So range 3 with kind 3 gives 270 + 36 = 306, kind 11 stays at 270, and range 2
    // with an extra of 2 gives 182.
    const Case cases[] = {
        {1, 0, 2001, 0, 90},  {3, 3, 2001, 0, 306}, {3, 10, 2001, 0, 306}, {3, 11, 2001, 0, 270},
        {2, 0, 2120, 0, 216}, // the skill's own weapon kind (5)
        {2, 3, 2102, 0, 216}, // kind 16: the unit's weapon
        {2, 3, 2195, 0, 180}, // an unlisted skill has no weapon
        {2, 0, 2001, 2, 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.weapon << " " << c.action);
        soldier->range = c.range;
        soldier->weaponType = c.weapon;
        soldier->currentAction = c.action;
        EXPECT_EQ(board->getAttackRange(soldier, c.extra), c.reach);
    }
    // Skills: the weapon's reach, 2 further, or their own.
    soldier->range = 1;
    soldier->weaponType = 0;
    soldier->currentAction = 2102;
    EXPECT_EQ(board->getSkillRange(soldier), 90.0f);
    soldier->currentAction = 2107;
    EXPECT_EQ(board->getSkillRange(soldier), 92.0f);
    soldier->currentAction = 2103;
    // The weapon reaches 90 at range 1, so 270 is the skill's own reach.
    EXPECT_EQ(board->getSkillRange(soldier), 270.0f);
    goblin->classId = 700;
    EXPECT_EQ(board->getAttackRange(goblin, 0), 0.0f);
}

TEST_F(ActionStepTest, ACastCostsEtherAndRestsEverySlotOfTheSkill)
{
    struct Case
    {
        std::int32_t skill;
        std::int32_t cost;
        float rest;
    };
    // Cost 0 rests 100 frames; otherwise cost x 15.75 + 500.
    const Case cases[] = {{2115, 0, 100.0f}, {2118, 40, 1130.0f}, {2103, 20, 815.0f}};
    place(goblin, 6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        board->playerEther = 100;
        // The case before left cooldowns and a used slot behind, either of which could stop this
        // cast.
        for (int slot = 0; slot < kMacroSlotCount; ++slot) {
            soldier->battle.slotCooldown[slot] = 0.0f;
            soldier->battle.slotCooldownFull[slot] = 100.0f;
            soldier->battle.slotUsed[slot] = false;
        }
        // The skill sits in slots 1 and 3 and is cast from slot 1. Slot 3 has to rest as well, or
        // the unit could cast the same skill again at once; slot 0 with its plain attack stays
        // free.
        setMacros(soldier, {{1102, 2001}, {1102, c.skill}, {1102, 2001}, {1102, c.skill}});
        readyToCast(soldier, c.skill, goblin, 1);
        const std::int32_t actions = soldier->battle.actionCount;
        board->runUnitAction(soldier);
        EXPECT_EQ(board->playerEther, 100 - c.cost);
        for (int slot : {1, 3}) {
            EXPECT_EQ(soldier->battle.slotCooldown[slot], c.rest);
            EXPECT_EQ(soldier->battle.slotCooldownFull[slot], c.rest);
        }
        EXPECT_EQ(soldier->battle.slotCooldown[0], 0.0f);
        // Unlike a soldier's plain attack, a cast uses up its slot.
        EXPECT_TRUE(soldier->battle.slotUsed[1]);
        EXPECT_EQ(soldier->battle.actionCount, actions + 1);
        EXPECT_EQ(soldier->battle.actionPhase, kPhaseBusy);
        // The unit and its sprite run actions of their own, so both are stopped before the next
        // case.
        soldier->stopAllActions();
        soldier->sprite->stopAllActions();
    }
    // Too dear, or too far: no cast, the caster walks.
    board->playerEther = 10;
    readyToCast(soldier, 2103, goblin, 1);
    // The last case left 815 frames on this slot. They are cleared so that the cooldown is not
    // what stops the cast: the skill costs 20 and 10 is left.
    soldier->battle.slotCooldown[1] = 0.0f;
    board->runUnitAction(soldier);
    EXPECT_EQ(board->playerEther, 10);
    EXPECT_EQ(soldier->battle.motionState, kMotionWalk);
}

TEST_F(ActionStepTest, ASharedCooldownBlocksBothSidesFor300Frames)
{
    place(goblin, 9, 5);
    goblin->level = 200;
    board->enemyEther = 1000;
    board->playerEther = 1000;
    soldier->classLevels[0] = 200;
    setMacros(goblin, {{1102, 2171}});
    readyToCast(goblin, 2171, soldier, 0);
    board->runUnitAction(goblin);
    // The enemy side pays from its own store: 1000 - 500 = 500.
    EXPECT_EQ(board->enemyEther, 500);
    EXPECT_EQ(board->sharedCooldowns[2], 300.0f);
    // Slot 2 blocks the player's slot-2 skill as well; other groups stay.
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2158, goblin));
    EXPECT_TRUE(board->passesSkillGates(soldier, 0, 2156, goblin));
    // Without macros the goblin cannot cast again during the steps below and start the cooldown
    // anew.
    setMacros(goblin, {});
    // 300 frames of battle time later (frames of 1/60 s count 1.004).
    stepper->step(298);
    // 298 x 1.004 is about 299.2, just short of 300.
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2158, goblin));
    // Two more steps bring the count to about 301.2, past the end of the cooldown.
    stepper->step(2);
    EXPECT_TRUE(board->passesSkillGates(soldier, 0, 2158, goblin));
}

TEST_F(ActionStepTest, WalkingTimeBySpeedAndBattleSpeed)
{
    struct Case
    {
        std::int32_t speed;
        float divisor;
        float secondsPer180;
    };
    // The time per 180 is 0.5025 - 0.0175 x speed, multiplied by battleSpeed. Speed 8 gives
    // 0.3625, and 0.725 at 2.0, so a larger battleSpeed means a slower walk. Speed 20 takes as
    // long as 16, where the gain ends.
    const Case cases[] = {{5, 1.0f, 0.415f},  {8, 1.0f, 0.3625f}, {16, 1.0f, 0.2225f}, {20, 1.0f, 0.2225f},
                          {1, 1.0f, 0.485f},  {8, 0.5f, 0.18125f}, {8, 2.0f, 0.725f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " at " << c.divisor);
        game()->battleSpeed = c.divisor;
        soldier->currentSpeed = c.speed;
        const ember::Vec2 from = soldier->getPosition();
        EXPECT_NEAR(board->getMoveDuration(soldier, from + ember::Vec2(180, 0)), c.secondsPer180, 1e-5f);
        // Height counts double in board distances, so 180 upwards takes as long as 360 sideways.
        EXPECT_NEAR(board->getMoveDuration(soldier, from + ember::Vec2(0, 180)), 2 * c.secondsPer180, 1e-5f);
    }
    // The walk to the next map piece: 0.325 s per 180 whatever the speeds.
    board->state = kBoardWalking;
    soldier->battle.walkingToNextPiece = true;
    // 360 / 180 x 0.325 = 0.65. The last case left battleSpeed at 2.0 and the speed at 8, and
    // neither changes the result.
    EXPECT_NEAR(board->getMoveDuration(soldier, soldier->getPosition() + ember::Vec2(360, 0)), 0.65f, 1e-5f);
    game()->battleSpeed = 1.0f;
}

TEST_F(ActionStepTest, ATurretNeverWalksAndShootsInRange)
{
    Unit* turret = addUnit(kTurretClassId, kSidePlayer, 5, 7);
    turret->range = 4;
    turret->battle.charge = 100.0f;
    // With range 4 the turret reaches the goblin at 300 but not at 400.
    goblin->setPosition(turret->getPosition() + ember::Vec2(400, 0));
    aimAt(turret, goblin, 2001);
    board->runUnitAction(turret);
    // The phase stays at kPhaseAct, so the turret keeps its aim and the second call shoots without
    // a new aimAt.
    EXPECT_EQ(turret->battle.actionPhase, kPhaseAct);
    EXPECT_EQ(turret->battle.motionState, kMotionIdle);
    goblin->setPosition(turret->getPosition() + ember::Vec2(300, 0));
    board->runUnitAction(turret);
    EXPECT_EQ(turret->battle.actionPhase, kPhaseBusy);
    EXPECT_EQ(turret->battle.actionCount, 1);
    // A turret's shot uses up its slot, which a soldier's plain attack does not.
    EXPECT_TRUE(turret->battle.slotUsed[0]);
}

TEST_F(ActionStepTest, AMeleeUnitWalksHomeAndStopsThere)
{
    place(goblin, 11, 11);
    soldier->battle.homeTile = board->findTile(2, 5);
    setMacros(soldier, {{1102, 2002}});
    // From here the board decides by itself; the test just runs frames.
    soldier->battle.actionPhase = kPhaseDecide;
    // The start of the walk is awaited first. The soldier may be idle at the outset, and the
    // second wait would then end at once.
    stepper->runUntil([&] { return soldier->battle.motionState == kMotionWalk; }, 10);
    stepper->runUntil([&] { return soldier->battle.motionState == kMotionIdle; }, 600);
    EXPECT_LT(boardDistance(soldier->getPosition(), standingPoint(2, 5)), 90.0f);
    // A ranged unit inside its reach first steps away from home.
    soldier->range = 3;
    soldier->setPosition(standingPoint(3, 5));
    // getNextMovePoint is called directly here, so the slot and the point to approach are set by
    // hand.
    soldier->battle.macroSlot = 0;
    soldier->battle.approachPoint = standingPoint(2, 5);
    const float before = boardDistance(soldier->getPosition(), standingPoint(2, 5));
    EXPECT_GT(boardDistance(board->getNextMovePoint(soldier), standingPoint(2, 5)), before);
}

TEST_F(ActionStepTest, SkillTargetsByTheSkill)
{
    place(goblin, 6, 5);
    Unit* second = addUnit(51, kSideEnemy, 8, 5);
    soldier->battle.target = goblin;
    // 2135: three to five of the nearest enemies; with two, both.
    soldier->currentAction = 2135;
    // The scripted draw asks for five targets, but with two enemies on the board the list ends at
    // two.
    board->random.script({5});
    EXPECT_TRUE(board->selectSkillTargets(soldier));
    ASSERT_EQ(soldier->skillTargets.size(), 2u);
    EXPECT_EQ(soldier->battle.repeatMode, 1);
    EXPECT_EQ(soldier->battle.repeatCount, 3);
    // 2110: enemies within 4 tiles; none of them near enough gives false.
    soldier->currentAction = 2110;
    EXPECT_TRUE(board->selectSkillTargets(soldier));
    EXPECT_EQ(soldier->skillTargets.size(), 2u);
    second->setPosition(soldier->getPosition() + ember::Vec2(400, 0));
    // Four tiles are 4 x 90 = 360, so 361 is just outside, as is the second enemy at 400.
    goblin->setPosition(soldier->getPosition() + ember::Vec2(361, 0));
    EXPECT_FALSE(board->selectSkillTargets(soldier));
    // Self-aimed skills turn the caster to itself with an empty list.
    soldier->currentAction = 2104;
    // True with an empty list is a valid result, so a caller must not take an empty list for a
    // failure.
    EXPECT_TRUE(board->selectSkillTargets(soldier));
    EXPECT_EQ(soldier->battle.target, soldier);
    EXPECT_TRUE(soldier->skillTargets.empty());
    // Allies around, then the caster last.
    place(scout, 6, 5);
    soldier->currentAction = 2117;
    EXPECT_TRUE(board->selectSkillTargets(soldier));
    // The order is part of the rule: allies come first and the caster closes the list.
    ASSERT_EQ(soldier->skillTargets.size(), 2u);
    EXPECT_EQ(soldier->skillTargets.at(0), scout);
    EXPECT_EQ(soldier->skillTargets.at(1), soldier);
}

} // namespace

namespace {

TEST_F(ActionStepTest, ACasterListedAmongItsOwnTargetsGoesWithTheBoard)
{
    soldier->currentAction = 2117;
    ASSERT_TRUE(board->selectSkillTargets(soldier));
    // The list now holds the very unit that owns it. If it kept a reference that was not dropped
    // at teardown, the unit would keep itself alive.
    ASSERT_TRUE(soldier->skillTargets.contains(soldier));
    // This extra hold keeps the soldier readable after the board has gone.
    soldier->retain();
    stepper.reset();
    // Only this test's hold is left.
    EXPECT_EQ(soldier->getReferenceCount(), 1u);
    soldier->release();
}

} // namespace
