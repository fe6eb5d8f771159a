// Applying a hit: the order of the target's reactions, read back from the
// board's draws and the sounds; magic block, shield, counter, reflection,
// the effects some skills carry, the pull, the wake of a frozen unit and
// the self-destruct blast.
#include <gtest/gtest.h>

#include <algorithm>

#include "CombatTestSupport.h"

namespace {

using battletest::CombatTest;

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool isHitSound(const std::string& sound)
{
    return sound.rfind("sound/se_hitEffect", 0) == 0;
}

class DamageApplyTest : public CombatTest
{
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Side by side, 50 apart, the scout out of the way.
        soldier->setPosition(goblin->getPosition() + ember::Vec2(50.0f, 0.0f));
        scout->setPosition(goblin->getPosition() + ember::Vec2(2000.0f, 0.0f));
    }

    // The soldier's melee attack of 100 on the goblin, which taunts and
    // counters; the reflection draws the middle of 0.7 to 1.3.
    void strikeTheTaunter()
    {
        goblin->specialSkill = kSpecialTaunt;
        board->attachBuff(goblin, kBuffCounter, 5);
        board->random.script({0.5});
        board->damageUnit(soldier, goblin, 100, 2001);
    }
};

TEST_F(DamageApplyTest, APlainHitTakesItsHitPointsThenSoundsSparksAndMarks)
{
    board->damageUnit(soldier, goblin, 50, 2001);
    EXPECT_EQ(goblin->hp, 950);
    EXPECT_EQ(soldier->battle.lastDamage, 50);
    EXPECT_EQ(goblin->lastAttacker, soldier);
    EXPECT_EQ(goblin->battle.motionState, kMotionHit) << "the goblin flinches";
    EXPECT_EQ(draws, feedbackDraws());
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_TRUE(isHitSound(sounds()[0]));
}

TEST_F(DamageApplyTest, ReflectionThenCounterThenTheHitItself)
{
    board->playerEther = 0;
    // The reflection: a quarter of 100.
    strikeTheTaunter();

    EXPECT_EQ(draws, joined({{"R"}, feedbackDraws(), feedbackDraws(), feedbackDraws()}));
    EXPECT_EQ(soldier->hp, 1000 - 25 - 50);
    EXPECT_EQ(goblin->hp, 900);
    EXPECT_EQ(soldier->lastAttacker, goblin);
    EXPECT_EQ(board->playerEther, 1) << "the reflection's tick gives the struck side 1";
    EXPECT_EQ(goblin->battle.motionState, kMotionIdle) << "a taunter does not flinch";
    EXPECT_EQ(sounds().size(), 3u);
}

TEST_F(DamageApplyTest, AnAttackerTheReflectionFelledTakesNoCounter)
{
    soldier->hp = 1;
    strikeTheTaunter();
    EXPECT_FALSE(soldier->alive);
    EXPECT_EQ(goblin->hp, 900) << "the hit itself still lands";
    // Two hits' feedback: the reflection's and the goblin's; no third for a
    // counter on the corpse.
    EXPECT_EQ(board->bloodMarks.size(), 2u);
    const std::vector<std::string> played = sounds();
    EXPECT_EQ(std::count_if(played.begin(), played.end(), isHitSound), 2);
}

TEST_F(DamageApplyTest, AUnitFelledWithNoOneElseToReactToStillDies)
{
    // The goblin's own summon, won over to the other side, strikes it: the
    // strike is credited to the goblin itself, which has nobody to flinch
    // from.
    scout->owner = goblin;
    goblin->hp = 10;
    board->damageUnit(scout, goblin, 50, 2001);
    EXPECT_EQ(goblin->lastAttacker, goblin);
    EXPECT_FALSE(goblin->alive);
    EXPECT_TRUE(goblin->battle.deathProcessed);
    EXPECT_EQ(goblin->battle.motionState, kMotionDying);
}

TEST_F(DamageApplyTest, CounterOnlyForMeleeBasicAttacksOfTheOtherSide)
{
    struct Row
    {
        const char* what;
        std::int32_t range;
        std::int32_t kind;
        std::int32_t attackerSide;
        std::int32_t expectedHp;
    };
    const Row rows[] = {
        {"melee basic attack", 1, 2001, kSidePlayer, 950},
        {"ranged attacker", 3, 2001, kSidePlayer, 1000},
        {"skill", 1, 2102, kSidePlayer, 1000},
        {"same side", 1, 2001, kSideEnemy, 1000},
    };
    goblin->specialSkill = kSpecialCounter;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        soldier->hp = 1000;
        soldier->range = row.range;
        soldier->side = row.attackerSide;
        board->damageUnit(soldier, goblin, 100, row.kind);
        EXPECT_EQ(soldier->hp, row.expectedHp);
    }
}

TEST_F(DamageApplyTest, MagicBlockStopsOneMagicHitPer30Frames)
{
    goblin->specialSkill = kSpecialMagicBlock;
    soldier->magicBasicAttack = 1;
    board->damageUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(goblin->hp, 1000);
    EXPECT_EQ(goblin->battle.blockTimer, 30.0f);
    EXPECT_EQ(draws, (std::vector<std::string>{"0..2"})) << "only the block's sound";

    board->damageUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(goblin->hp, 900) << "the second hit within the frames goes through";

    // A physical hit, and the three unblockable skills, are never blocked.
    goblin->battle.blockTimer = 0.0f;
    soldier->magicBasicAttack = 0;
    board->damageUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(goblin->hp, 800);
    for (std::int32_t kind : {2169, 2170, 2171}) {
        goblin->battle.blockTimer = 0.0f;
        board->damageUnit(soldier, goblin, 10, kind);
    }
    EXPECT_EQ(goblin->hp, 770);
}

TEST_F(DamageApplyTest, ShieldOfTenAbsorbsAHitOf500AndEnds)
{
    board->attachBuff(goblin, kBuffShield, 5);
    EXPECT_EQ(goblin->battle.shieldPoints, 500);
    goblin->battle.shieldPoints = 10;
    board->damageUnit(soldier, goblin, 500, 2105);

    EXPECT_EQ(goblin->hp, 1000);
    EXPECT_FALSE(board->hasBuff(goblin, kBuffShield));
    EXPECT_EQ(goblin->battle.shieldPoints, 0);
    // The skill's poison came before the shield; then the break's sound.
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t>{kBuffPoison});
    EXPECT_EQ(draws, (std::vector<std::string>{"0..2"}));
    ASSERT_EQ(sounds().size(), 2u);
    EXPECT_EQ(sounds()[0], "sound/se_poison.wav");
    EXPECT_TRUE(isHitSound(sounds()[1]));
    EXPECT_EQ(board->liveParticleCount, 2) << "poison and break particles";
}

TEST_F(DamageApplyTest, SkillEffectsAndTheLargeMonstersRoll)
{
    struct Row
    {
        const char* what;
        std::int32_t kind;
        std::int32_t targetClass;
        std::vector<double> script;
        std::vector<std::int32_t> buffs;
        std::int32_t credit;
    };
    const Row rows[] = {
        {"poison", 2105, 51, {}, {kBuffPoison}, 1},
        {"stun", 2108, 51, {}, {kBuffStun}, 1},
        {"stun on a large monster, roll 0", 2108, 89, {0}, {kBuffStun}, 1},
        {"stun on a large monster, roll 1", 2108, 89, {1}, {}, 0},
        {"cannot act on a large monster, roll 0", 2109, 89, {0}, {kBuffCannotAct}, 1},
        {"gravity always stuns", 2190, 89, {}, {kBuffStun}, 1},
        {"plain attack", 2001, 51, {}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        board->clearAllBuffs(goblin);
        goblin->classId = row.targetClass;
        goblin->hp = 1000;
        soldier->battle.contribution = 0;
        for (double answer : row.script) board->random.script({answer});
        draws.clear();
        board->damageUnit(soldier, goblin, 10, row.kind);
        EXPECT_EQ(runningBuffs(goblin), row.buffs);
        EXPECT_EQ(soldier->battle.contribution, row.credit);
        const std::vector<std::string> roll = row.script.empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{"0..3"};
        EXPECT_EQ(draws, joined({roll, feedbackDraws()}));
    }
}

TEST_F(DamageApplyTest, AFrozenUnitThatSurvivesWakesWithoutFlinching)
{
    board->attachBuff(goblin, kBuffIcing, 5);
    ASSERT_EQ(goblin->battle.disabledKind, 1);
    board->damageUnit(soldier, goblin, 100, 2001);
    EXPECT_EQ(goblin->battle.disabledKind, 2);
    EXPECT_EQ(goblin->hp, 900);
    EXPECT_NE(goblin->battle.motionState, kMotionHit);
    EXPECT_TRUE(board->hasBuff(goblin, kBuffIcing)) << "the hit wakes it; the ice stays";
}

TEST_F(DamageApplyTest, APullDrawsTheTargetInFrontOfThePullerThenStunsIt)
{
    soldier->facing = 2;
    const ember::Vec2 end = soldier->getPosition() + ember::Vec2(60.0f, 30.0f);
    board->damageUnit(soldier, goblin, 10, 2161);
    stepper->step(14);
    EXPECT_TRUE(goblin->getPosition().fuzzyEquals(end, 0.01f));
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t>{kBuffStun});
    EXPECT_EQ(soldier->battle.contribution, 1);
}

TEST_F(DamageApplyTest, APullEndingOnAFallenUnitStillRollsAndCreditsItsPuller)
{
    struct Row
    {
        std::int32_t targetClass;
        std::vector<double> script;
        std::int32_t credit;
    };
    // A large monster shakes the pull's stun off three times in four, and
    // then credits nothing; the stun itself takes no hold on the fallen.
    const Row rows[] = {{51, {}, 1}, {89, {0}, 1}, {89, {1}, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.targetClass << " " << row.script.size());
        goblin->classId = row.targetClass;
        goblin->takeDamage(goblin->hp);
        soldier->battle.contribution = 0;
        draws.clear();
        for (double answer : row.script) board->random.script({answer});
        board->finishPull(soldier, goblin);
        EXPECT_EQ(soldier->battle.contribution, row.credit);
        EXPECT_TRUE(runningBuffs(goblin).empty());
        EXPECT_EQ(draws, row.script.empty() ? std::vector<std::string>{} : std::vector<std::string>{"0..3"});
    }
    // One taken off the board is passed over.
    board->disposeUnit(goblin);
    board->finishPull(soldier, goblin);
    EXPECT_EQ(soldier->battle.contribution, 0);
}

TEST_F(DamageApplyTest, APullWhoseUnitsLeaveTheBoardEndsWithoutThem)
{
    // The puller leaves: the stun lands, nobody is credited.
    board->damageUnit(soldier, goblin, 10, 2161);
    soldier->takeDamage(soldier->hp);
    board->disposeUnit(soldier);
    stepper->step(14);
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t>{kBuffStun});
    EXPECT_EQ(soldier->battle.contribution, 0);

    // The pulled unit leaves, and even its node goes while the puller is
    // still held by the step.
    board->clearAllBuffs(goblin);
    board->damageUnit(scout, goblin, 10, 2161);
    board->disposeUnit(goblin);
    board->units.eraseObject(goblin);
    board->removeChild(goblin, true);
    stepper->step(14);
    EXPECT_EQ(scout->battle.contribution, 0);
}

TEST_F(DamageApplyTest, TheSelfDestructBlastHurtsThoughItsUnitHasFallen)
{
    goblin->specialSkill = kSpecialSelfDestruct;
    goblin->takeDamage(goblin->hp);
    board->disposeUnit(goblin);
    // Twice the goblin's attack of 100, less the soldier's defence.
    EXPECT_EQ(soldier->hp, 1000 - 163);
    EXPECT_EQ(soldier->lastAttacker, nullptr) << "the fallen unit is forgotten after its blast";
    EXPECT_EQ(scout->hp, 1000) << "out of reach";
    EXPECT_FALSE(goblin->isValid());
    EXPECT_TRUE(board->deadUnits.contains(goblin));
}

} // namespace
