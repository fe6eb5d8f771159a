// After a hit or a heal: the reactions (flinch, knock-back, a turret's end,
// a boss's flash), the push kept on the board, damage without an attacker,
// heals and their credit, regeneration, the consumables; and steps that
// find their unit gone.
#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "ember/2d/Sprite.h"

namespace {

using battletest::CombatTest;

class HitsAndHealsTest : public CombatTest
{
protected:
    ember::Vec2 standingPoint(int column, int row) const
    {
        return board->findTile(column, row)->centre + board->boardOrigin;
    }
};

TEST_F(HitsAndHealsTest, APushStopsAtTheLastFifthStillOnTheBoard)
{
    // From the second column toward the first and beyond: the point at 3
    // times the step lies off the grid; 1.4 times is the last on a tile.
    const ember::Vec2 from = standingPoint(1, 5);
    const ember::Vec2 to = standingPoint(0, 5);
    EXPECT_TRUE(board->clampPushPoint(from, to, 3.0f).fuzzyEquals(from + (to - from) * 1.4f, 0.01f));
    EXPECT_TRUE(board->clampPushPoint(from, to, 0.6f).fuzzyEquals(from + (to - from) * 0.6f, 0.01f));
    // Half way lies on the edge between two tiles, on neither: drawn back.
    EXPECT_TRUE(board->clampPushPoint(from, to, 0.5f).fuzzyEquals(from + (to - from) * 0.3f, 0.01f));
    EXPECT_EQ(board->clampPushPoint(from, from, 3.0f), from);
    // Pushed from off the board, the push is not held back.
    const ember::Vec2 outside = standingPoint(0, 5) + ember::Vec2(-600.0f, -300.0f);
    EXPECT_EQ(board->clampPushPoint(outside, to, 2.0f), outside + (to - outside) * 2.0f);
    // 360 beyond the struck unit, drawn back onto the board.
    const ember::Vec2 knocked = board->getKnockBackPoint(to + ember::Vec2(60.0f, 30.0f), to);
    EXPECT_NE(board->findTileAt(knocked, false), nullptr);
}

TEST_F(HitsAndHealsTest, AKnockBackPendingSendsTheStruckUnitAlongTheLine)
{
    goblin->setPosition(standingPoint(5, 5));
    soldier->setPosition(standingPoint(4, 5));
    goblin->battle.disabledKind = 4;
    const ember::Vec2 point = board->getKnockBackPoint(soldier->getPosition(), goblin->getPosition());
    board->damageUnit(soldier, goblin, 10, 2001);
    EXPECT_EQ(goblin->battle.disabledKind, 0);
    EXPECT_EQ(goblin->battle.motionState, kMotionHit);
    stepper->step(8);
    EXPECT_TRUE(goblin->getPosition().fuzzyEquals(point, 0.01f));
    EXPECT_EQ(goblin->battle.motionState, kMotionIdle);
}

TEST_F(HitsAndHealsTest, ATurretHitWhileIdleIsDestroyedOneAttackingStands)
{
    goblin->classId = kTurretClassId;
    board->turretCount = 1;
    goblin->battle.motionState = kMotionAttack;
    board->damageUnit(soldier, goblin, 10, 2001);
    EXPECT_TRUE(goblin->isValid());
    EXPECT_EQ(board->turretCount, 1);

    goblin->battle.motionState = kMotionIdle;
    board->damageUnit(soldier, goblin, 10, 2001);
    EXPECT_FALSE(goblin->isValid());
    EXPECT_FALSE(goblin->alive);
    EXPECT_EQ(board->turretCount, 0);
    EXPECT_TRUE(board->deadUnits.contains(goblin));
}

TEST_F(HitsAndHealsTest, BossesFlashRedInsteadOfTurning)
{
    goblin->classId = 94;
    goblin->facing = 0;
    soldier->setPosition(goblin->getPosition() + ember::Vec2(100.0f, 50.0f));
    board->damageUnit(soldier, goblin, 10, 2001);
    EXPECT_EQ(goblin->facing, 0);
    EXPECT_EQ(goblin->battle.motionState, kMotionHit);
    stepper->step(4);
    EXPECT_EQ(goblin->sprite->getColor().r, 255);
    EXPECT_LT(goblin->sprite->getColor().g, 255) << "turning red";
    stepper->step(14);
    EXPECT_EQ(goblin->battle.motionState, kMotionIdle);
}

TEST_F(HitsAndHealsTest, AHitUnveilsAUnitThatIsInvisible)
{
    // A hit ends the short veil; its end shows the unit, even while the
    // long one still runs.
    for (const bool bothVeils : {false, true}) {
        SCOPED_TRACE(bothVeils);
        board->clearAllBuffs(goblin);
        stepper->step();
        goblin->battle.motionState = kMotionIdle;
        board->attachBuff(goblin, kBuffInvisible, 5);
        if (bothVeils) board->attachBuff(goblin, kBuffInvisibleLong, 5);
        ASSERT_TRUE(goblin->battle.hidden);
        board->dealTickDamage(goblin, 10, 0);
        EXPECT_FALSE(goblin->battle.hidden);
        EXPECT_FALSE(board->hasBuff(goblin, kBuffInvisible));
        EXPECT_EQ(board->hasBuff(goblin, kBuffInvisibleLong), bothVeils);
        EXPECT_EQ(goblin->sprite->getOpacity(), 255);
    }
}

TEST_F(HitsAndHealsTest, TickDamageSkipsTheFallenAndGivesTheStruckSideOne)
{
    board->enemyEther = 0;
    board->dealTickDamage(goblin, 10, 0);
    EXPECT_EQ(goblin->hp, 990);
    EXPECT_EQ(board->enemyEther, 1);
    goblin->takeDamage(goblin->hp);
    draws.clear();
    board->dealTickDamage(goblin, 10, 0);
    EXPECT_EQ(board->enemyEther, 1);
    EXPECT_TRUE(draws.empty());

    // A turret only reacts: no spark, number or mark.
    scout->classId = kTurretClassId;
    scout->battle.motionState = kMotionAttack;
    board->dealTickDamage(scout, 10, 0);
    EXPECT_EQ(scout->hp, 990);
    EXPECT_TRUE(draws.empty());
}

TEST_F(HitsAndHealsTest, AHealCreditsWhatItFillsOfTheRoomLeftBeforeIt)
{
    struct Row
    {
        std::int32_t before;
        std::int32_t amount;
        std::int32_t after;
        std::int32_t credit;
    };
    // Out of 100: the share of the room before the heal that it fills, at
    // most 10; a heal that tops the unit up counts what it filled.
    const Row rows[] = {{95, 100, 100, 5}, {100, 50, 100, 0}, {10, 50, 60, 10}, {50, 3, 53, 3}, {50, -3, 53, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " + " << row.amount);
        goblin->maxHp = 100;
        goblin->hp = row.before;
        scout->battle.contribution = 0;
        board->healUnit(scout, goblin, row.amount, true);
        EXPECT_EQ(goblin->hp, row.after);
        EXPECT_EQ(scout->battle.contribution, row.credit);
    }

    // A fallen target takes no hit points, yet its whole bar was room
    // before the heal (no caller heals the fallen); a fallen healer heals
    // nobody.
    scout->battle.contribution = 0;
    goblin->takeDamage(goblin->hp);
    board->healUnit(scout, goblin, 50, true);
    EXPECT_EQ(goblin->hp, 0);
    EXPECT_EQ(scout->battle.contribution, 10);
    scout->takeDamage(scout->hp);
    board->healUnit(scout, soldier, 50, true);
    EXPECT_EQ(soldier->hp, 1000);
}

TEST_F(HitsAndHealsTest, AHealEndsParalysisAndIcing)
{
    board->attachBuff(goblin, kBuffParalysis, 5);
    board->attachBuff(goblin, kBuffIcing, 5);
    goblin->hp = 500;
    board->healUnit(goblin, goblin, 10, false);
    EXPECT_TRUE(runningBuffs(goblin).empty());
    EXPECT_TRUE(goblin->battle.active);
}

TEST_F(HitsAndHealsTest, RegenerationHealsAQuarterSecondAfterItsParticle)
{
    soldier->specialSkill = kSpecialRegeneration;
    soldier->hp = 500;
    const std::int32_t particles = board->liveParticleCount;
    board->scheduleRegeneration(soldier);
    EXPECT_EQ(board->liveParticleCount, particles + 1);
    // A twelve-hundredth of 1000, at the bottom of 0.5 to 1.2.
    board->random.script({0.0});
    stepper->step(14);
    EXPECT_EQ(soldier->hp, 500);
    stepper->step(3);
    EXPECT_EQ(soldier->hp, 504);
    EXPECT_EQ(soldier->lastAttacker, soldier);
    EXPECT_EQ(board->liveParticleCount, particles);

    struct Row
    {
        const char* what;
        void (*prepare)(BattleBoard*, Unit*);
    };
    const Row idle[] = {
        {"poisoned", [](BattleBoard* b, Unit* u) { b->attachBuff(u, kBuffPoison, 5); }},
        {"at full health", [](BattleBoard*, Unit* u) { u->hp = u->maxHp; }},
        {"held", [](BattleBoard*, Unit* u) { u->battle.active = false; }},
    };
    for (const Row& row : idle) {
        SCOPED_TRACE(row.what);
        makePlain(scout);
        scout->specialSkill = kSpecialRegeneration;
        scout->hp = 500;
        scout->battle.active = true;
        row.prepare(board, scout);
        const std::size_t before = board->particles.size();
        board->scheduleRegeneration(scout);
        EXPECT_EQ(board->particles.size(), before);
    }
}

TEST_F(HitsAndHealsTest, PendingStepsSkipAUnitTakenOffTheBoard)
{
    // The regeneration's heal, the death's push and a flinch's return to
    // idle all wait on other nodes or on the unit; the unit leaves the
    // board before they come due.
    soldier->specialSkill = kSpecialRegeneration;
    soldier->hp = 500;
    board->scheduleRegeneration(soldier);
    board->damageUnit(goblin, scout, 10, 2001);
    scout->hp = 1;
    board->dealTickDamage(scout, 10, 0);
    for (Unit* leaving : {soldier, scout}) {
        board->disposeUnit(leaving);
        board->units.eraseObject(leaving);
        board->removeChild(leaving, true);
    }
    draws.clear();
    stepper->step(60);
    EXPECT_TRUE(draws.empty()) << "no heal was rolled for the unit that left";
}

TEST_F(HitsAndHealsTest, ConsumablesServeThePlayersSide)
{
    struct Row
    {
        std::int32_t item;
        const char* sound;
    };
    // Healing: 30 % of the maximum, twice for strong heals; no credit.
    soldier->hp = 500;
    scout->hp = 100;
    scout->specialSkill = kSpecialStrongHeals;
    goblin->hp = 500;
    board->useItem(5001);
    EXPECT_EQ(soldier->hp, 800);
    EXPECT_EQ(scout->hp, 700);
    EXPECT_EQ(goblin->hp, 500);
    EXPECT_EQ(soldier->battle.contribution, 0);

    // Shield: alive and active units only, for 3 ticks.
    scout->battle.active = false;
    board->useItem(5002);
    ASSERT_TRUE(board->hasBuff(soldier, kBuffShield));
    EXPECT_EQ(board->getBuff(soldier, kBuffShield)->duration, 3);
    EXPECT_FALSE(board->hasBuff(scout, kBuffShield));
    EXPECT_FALSE(board->hasBuff(goblin, kBuffShield));

    // Revival: fallen player units, never the enemy's.
    soldier->takeDamage(soldier->hp);
    goblin->takeDamage(goblin->hp);
    board->useItem(5003);
    EXPECT_TRUE(soldier->alive);
    EXPECT_FALSE(goblin->alive);

    const std::size_t heard = sounds().size();
    board->useItem(5999);
    EXPECT_EQ(sounds().size(), heard) << "anything else does nothing";
    const std::vector<std::string> played = sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), "sound/se_heal.wav"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "sound/se_protect.wav"), played.end());
    EXPECT_EQ(played.back(), "sound/se_recovery2.wav");
}

} // namespace
