// A unit's decision over its five slots: links and what they skip, the
// home and approach slots that fall through, the gates of skills (the crowd,
// the target's state, cooldowns, ether, level) and the gate that refuses
// every skill until skills are dispatched; what a decision records.
#include <gtest/gtest.h>

#include "BehaviourTestSupport.h"

namespace {

using battletest::BehaviourTest;

class MacroEvaluationTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        place(soldier, 2, 5);
        place(goblin, 6, 5);
        soldier->battle.homeTile = board->findTile(2, 5);
    }

    // A decision from a standing start.
    void decide(Unit* unit)
    {
        unit->battle.actionPhase = kPhaseDecide;
        board->decideUnitAction(unit);
    }
};

TEST_F(MacroEvaluationTest, ALinkChainGoesHomeAtFullHealthAndAttacksWhenWounded)
{
    setMacros(soldier, {{1419, 2004}, {1102, 2001}, {1102, 2002}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseAct);
    EXPECT_EQ(soldier->battle.macroSlot, 2);
    EXPECT_EQ(soldier->currentAction, 2002);
    EXPECT_EQ(soldier->battle.target, goblin);
    EXPECT_EQ(soldier->battle.approachPoint, standingPoint(2, 5));

    soldier->hp = 899;
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 1);
    EXPECT_EQ(soldier->currentAction, 2001);
    EXPECT_EQ(soldier->battle.target, goblin);
}

TEST_F(MacroEvaluationTest, AFailedLinkSkipsPastASecondLinkToTheNextSlot)
{
    // The first link fails; the second holds but does not undo the skip;
    // the attack is passed over and the slot after it acts.
    setMacros(soldier, {{1419, 2004}, {1104, 2004}, {1102, 2001}, {1102, 2003}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 3);
    EXPECT_EQ(soldier->currentAction, 2003);
    // A link whose condition finds a board object also skips.
    goblin->classId = 700;
    setMacros(soldier, {{1102, 2004}, {1104, 2001}, {1104, 2003}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 2);
}

TEST_F(MacroEvaluationTest, ALinkInTheLastSlotHasNoNextSlotAndNeverReadsTheFirst)
{
    // Slot 1's action would attack; slots 1 to 4 find nobody.
    setMacros(soldier, {{1701, 2001}, {1701, 2001}, {1701, 2001}, {1701, 2001}, {1102, 2004}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(soldier->battle.target, nullptr);
    EXPECT_NE(soldier->currentAction, 2004);
    // Nothing to act on, so the step never runs: the unit stays deciding.
    for (int frame = 0; frame < 30; ++frame) stepper->step();
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(soldier->getPosition(), standingPoint(2, 5));
}

TEST_F(MacroEvaluationTest, HomeAndApproachFallThroughOnceThere)
{
    // Home: within 90 of home with the same target, the next slot acts.
    setMacros(soldier, {{1102, 2002}, {1104, 2003}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 1);
    // Away from home it goes back.
    soldier->setPosition(standingPoint(4, 5));
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);

    // Approach: within 90 of the same target, the next slot acts.
    setMacros(soldier, {{1102, 2003}, {1104, 2002}});
    soldier->battle.target = nullptr;
    soldier->setPosition(goblin->getPosition() + ember::Vec2(60, 0));
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 1);
}

TEST_F(MacroEvaluationTest, ANewTargetShowsItsLineAndAKeptOneDoesNot)
{
    setMacros(soldier, {{1102, 2001}});
    const std::size_t before = board->effectSprites.size();
    decide(soldier);
    EXPECT_EQ(board->effectSprites.size(), before + 1);
    decide(soldier);
    EXPECT_EQ(board->effectSprites.size(), before + 1);
    // The line plays once and goes (the soldier standing meanwhile).
    setMacros(soldier, {});
    stepper->step(45);
    EXPECT_EQ(board->effectSprites.size(), before);
}

TEST_F(MacroEvaluationTest, NothingChosenSendsAWalkerBackToIdleAndLeavesAStanderDeciding)
{
    setMacros(soldier, {{1701, 2001}, {1502, 2003}});
    soldier->battle.motionState = kMotionWalk;
    decide(soldier);
    EXPECT_EQ(soldier->battle.motionState, kMotionIdle);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    decide(soldier);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
}

TEST_F(MacroEvaluationTest, ASkillEveryGateLetsThroughIsChosenInItsSlot)
{
    soldier->level = soldier->classLevels[0] = 100;
    board->playerEther = 1000;
    setMacros(soldier, {{1102, 2162}, {1102, 2001}});
    ASSERT_TRUE(board->passesSkillGates(soldier, 0, 2162, goblin));
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);
    EXPECT_EQ(soldier->currentAction, 2162);
}

TEST_F(MacroEvaluationTest, TheCrowdOfSixteenRefusesTheSummonsFifteenDoNot)
{
    soldier->level = soldier->classLevels[0] = 200;
    board->playerEther = 100000;
    goblin->alive = false;
    struct Case
    {
        std::int32_t skill;
        Unit* target;
    };
    // The raisers want a fallen target; the others have no target gate.
    const Case cases[] = {{2136, goblin},  {2137, goblin},  {2138, soldier}, {2181, soldier}, {2182, soldier},
                          {2183, soldier}, {2184, soldier}, {2185, soldier}, {2153, soldier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        ASSERT_FALSE(board->skillRule(c.skill).classBound);
        board->playerAliveCount = 15;
        EXPECT_TRUE(board->passesSkillGates(soldier, 0, c.skill, c.target));
        board->playerAliveCount = 16;
        EXPECT_FALSE(board->passesSkillGates(soldier, 0, c.skill, c.target));
        // The enemy's crowd counts for the enemy only.
        board->playerAliveCount = 1;
        board->enemyAliveCount = 30;
        EXPECT_TRUE(board->passesSkillGates(soldier, 0, c.skill, c.target));
        board->enemyAliveCount = 0;
    }
}

TEST_F(MacroEvaluationTest, GatesOfTheSlotTheCasterAndTheTarget)
{
    soldier->level = soldier->classLevels[0] = 8;
    board->playerEther = 20;
    // 2103: level 8, cost 20, no target gate.
    EXPECT_TRUE(board->passesSkillGates(soldier, 1, 2103, goblin));
    soldier->battle.slotCooldown[1] = 0.5f;
    EXPECT_FALSE(board->passesSkillGates(soldier, 1, 2103, goblin));
    EXPECT_TRUE(board->passesSkillGates(soldier, 2, 2103, goblin));
    board->playerEther = 19;
    EXPECT_FALSE(board->passesSkillGates(soldier, 2, 2103, goblin));
    board->playerEther = 20;
    soldier->classLevels[0] = 7;
    EXPECT_FALSE(board->passesSkillGates(soldier, 2, 2103, goblin));
    soldier->classLevels[0] = 8;
    soldier->skillsEnabled = false;
    EXPECT_FALSE(board->passesSkillGates(soldier, 2, 2103, goblin));
    soldier->skillsEnabled = true;
    // The enemy pays from its own pool.
    goblin->level = 50;
    board->enemyEther = 0;
    EXPECT_FALSE(board->passesSkillGates(goblin, 0, 2103, soldier));
    board->enemyEther = 20;
    EXPECT_TRUE(board->passesSkillGates(goblin, 0, 2103, soldier));
    // Unknown codes and class-bound skills of another class.
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2101, goblin));
    soldier->classLevels[0] = 100;
    board->playerEther = 1000;
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2106, goblin));
    // A target that already has what the skill gives.
    board->attachBuff(goblin, 12, 5);
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2108, goblin));
    EXPECT_TRUE(board->passesSkillGates(soldier, 0, 2109, goblin));
    // Shared cooldowns.
    board->sharedCooldowns[0] = 1.0f;
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2156, goblin));
    EXPECT_TRUE(board->passesSkillGates(soldier, 0, 2103, goblin));
    // The bullet level tops out at 5.
    soldier->classId = 7;
    soldier->classLevels[6] = 100;
    EXPECT_TRUE(board->passesSkillGates(soldier, 0, 2118, soldier));
    board->attachBuff(soldier, 11, 5);
    EXPECT_FALSE(board->passesSkillGates(soldier, 0, 2118, soldier));
    soldier->classId = 1;
}

TEST_F(MacroEvaluationTest, TheFirstSlotOfAWaveCastsOncePerWave)
{
    setMacros(soldier, {{1108, 2001}, {1102, 2003}});
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);
    soldier->battle.slotUsed[0] = true;
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 1);
    // The map shift clears the flags.
    board->shiftToNextMapPiece();
    board->state = kBoardFighting;
    decide(soldier);
    EXPECT_EQ(soldier->battle.macroSlot, 0);
}

} // namespace
