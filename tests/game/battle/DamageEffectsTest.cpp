// The damage effects of the skills: the instant-death roll by its scripted
// draw, the two line effects, burning corpses measured on the screen, the
// three strikes on every enemy and the blood drain that heals by what it
// dealt.
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

using battletest::BehaviourTest;

// Casts one skill effect at a time on a staged board and checks what it leaves behind: hit points,
// buffs, ether pools, sprites and ground fire. The soldier is the usual caster and the goblin the
// enemy present from the start, while the scout or an added unit shows who must stay unhurt.
// Effects that take time are cast first and then stepped frame by frame; random results are fixed
// by scripting the board's draws before the cast. Sprite and mark counts are compared with a count
// taken just before, because earlier casts may have left some.
class DamageEffectsTest : public BehaviourTest
{
protected:
    // The marks of battle messages now on the board, by frame name.
    int marks(const std::string& frame) const
    {
        int count = 0;
        // Looks at direct children of the board only, so a mark hung deeper in the tree would not
        // be counted.
        for (const ember::Node* child : board->getChildren()) count += child->getName() == frame ? 1 : 0;
        return count;
    }

    int burningFields() const
    {
        int count = 0;
        for (const DamageObject* field : board->groundObjects) count += field->kind == kGroundBurning ? 1 : 0;
        return count;
    }
};

TEST_F(DamageEffectsTest, InstantDeathFollowsTheRollAgainstTheCriticalAndSparesBosses)
{
    // One roll. The boundaries are tested on both sides: with critical 0 a roll of 19 kills and 20
    // misses, with critical 60 a roll of 59 kills and 60 misses. The range ends at 100, or at the
    // target's level when that is higher (150). The last three rows roll 0 against critical 200
    // and still miss, so there the class or special skill alone spares the target.
    struct Case
    {
        std::int32_t classId;
        std::int32_t special;
        std::int32_t level;
        std::int32_t critical;
        std::int32_t code;
        double roll;
        const char* range;
        bool dies;
        // The code picks the mark of a kill, 2166 or 2119 each having its own; a miss shows the
        // same one for both.
        const char* mark;
    };
    const Case cases[] = {
        {51, 0, 1, 0, 2166, 19, "0..100", true, "msg_instantDeath.png"},
        {51, 0, 1, 0, 2166, 20, "0..100", false, "msg_miss.png"},
        {51, 0, 1, 0, 2119, 0, "0..100", true, "msg_headShot.png"},
        {51, 0, 150, 0, 2166, 19, "0..150", true, "msg_instantDeath.png"},
        {51, 0, 150, 0, 2166, 150, "0..150", false, "msg_miss.png"},
        {51, 0, 1, 60, 2166, 59, "0..100", true, "msg_instantDeath.png"},
        {51, 0, 1, 60, 2119, 60, "0..100", false, "msg_miss.png"},
        {92, 0, 1, 200, 2166, 0, "0..100", false, "msg_miss.png"},
        {89, 0, 1, 200, 2119, 0, "0..100", false, "msg_miss.png"},
        {51, 11, 1, 200, 2166, 0, "0..100", false, "msg_miss.png"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        Unit* target = addUnit(c.classId, kSideEnemy, 5, 5);
        target->specialSkill = c.special;
        target->level = c.level;
        soldier->critical = c.critical;
        soldier->battle.target = target;
        // Marks of earlier rows can still be on the board, so only the increase by one counts.
        const int before = marks(c.mark);
        draws.clear();
        board->random.script({c.roll});
        board->instantDeathHit(soldier, c.code);
        // Stops here if no roll was made, since front() on an empty list is undefined.
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.front(), c.range);
        EXPECT_EQ(marks(c.mark), before + 1);
        // Holds for a miss too: the attacker is recorded whatever the roll gave.
        EXPECT_EQ(target->lastAttacker, soldier);
        if (c.dies) {
            EXPECT_FALSE(target->alive);
        } else {
            // A failed roll still costs one point, 1000 to 999, for the spared targets as well.
            EXPECT_EQ(target->hp, 999);
        }
        // Takes this row's target out of the fight, as the next row puts a new one on the same
        // cell.
        target->valid = false;
    }
    // Not on itself, nor from or at the fallen.
    soldier->battle.target = soldier;
    draws.clear();
    // An empty draw list shows that the call gave up before rolling, not that it rolled and
    // missed.
    board->instantDeathHit(soldier, 2166);
    EXPECT_TRUE(draws.empty());
}

TEST_F(DamageEffectsTest, TheFireWallLightsEveryPointOfTheLineAndBurnsWhatStandsNear)
{
    place(soldier, 2, 5);
    place(goblin, 5, 5);
    Unit* aside = addUnit(51, kSideEnemy, 5, 2);
    soldier->battle.target = goblin;
    // The expected count comes from the same line helper, so the test does not depend on the
    // spacing of the points.
    const std::size_t points = linePoints(*board, soldier->getPosition(), goblin->getPosition()).size();
    ASSERT_GT(points, 3u);
    ASSERT_LE(points, static_cast<std::size_t>(kMostLinePoints));
    const std::size_t sprites = board->effectSprites.size();
    board->drawFireWall(soldier, 2123);
    // The sprites of the whole wall exist at once; only the burning fields follow in turn.
    EXPECT_EQ(board->effectSprites.size(), sprites + points);
    // Segment by segment, 0.05 s apart.
    stepper->step(2);
    EXPECT_EQ(burningFields(), 0);
    stepper->step(2);
    EXPECT_EQ(burningFields(), 1);
    // Three steps make 0.05 s at 60 frames a second, so this allows three per point and three to
    // spare.
    stepper->step(static_cast<int>(points) * 3 + 3);
    EXPECT_EQ(burningFields(), static_cast<int>(points));
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_EQ(aside->hp, 1000);
    EXPECT_EQ(scout->hp, 1000);
}

TEST_F(DamageEffectsTest, ALineAimedAtItselfRunsTowardTheNearestEnemyAndNeedsOne)
{
    place(soldier, 2, 5);
    place(goblin, 5, 5);
    soldier->battle.target = soldier;
    const std::size_t sprites = board->effectSprites.size();
    board->drawShining(soldier, 2160);
    // The soldier targets itself, so a count equal to the line to the goblin proves that the aim
    // was moved there.
    EXPECT_EQ(board->effectSprites.size(),
              sprites + linePoints(*board, soldier->getPosition(), goblin->getPosition()).size());
    stepper->step(60);
    EXPECT_LT(goblin->hp, 1000);
    // With no enemy left, nothing.
    goblin->alive = false;
    const std::size_t after = board->effectSprites.size();
    board->drawShining(soldier, 2160);
    board->drawFireWall(soldier, 2123);
    EXPECT_EQ(board->effectSprites.size(), after);
    goblin->alive = true;
}

TEST_F(DamageEffectsTest, AFireWallAtTheEdgeFacingOutwardMakesNothing)
{
    place(soldier, 0, 0);
    place(goblin, 1, 1);
    // Aimed through the board's corner, away from the grid.
    const ember::Vec2 corner = soldier->getPosition();
    // Puts the goblin a tenth of a diagonal step beyond the corner while its cell stays 1, 1. The
    // wall must therefore take its direction from the position on the screen, not from the cell.
    goblin->setPosition(corner + (corner - standingPoint(1, 1)) * 0.1f);
    soldier->battle.target = goblin;
    const std::size_t sprites = board->effectSprites.size();
    board->drawFireWall(soldier, 2123);
    EXPECT_EQ(board->effectSprites.size(), sprites);
}

TEST_F(DamageEffectsTest, BurningCorpsesHurtEnemiesWithin180OnTheScreen)
{
    place(soldier, 1, 1);
    Unit* first = addUnit(51, kSideEnemy, 5, 5);
    Unit* second = addUnit(51, kSideEnemy, 5, 6);
    // Dead but still valid is what makes a corpse here; the cast later clears the valid flag of
    // both.
    for (Unit* corpse : {first, second}) corpse->alive = false;
    const ember::Vec2 at = first->getPosition();
    // 100 above: 200 in the board's distance, still hit; 200 aside (of
    // both), not.
    goblin->setPosition(at + ember::Vec2(0.0f, 100.0f));
    Unit* aside = addUnit(51, kSideEnemy, 9, 9);
    aside->setPosition(at + ember::Vec2(200.0f, 0.0f));
    // Stands in the cell next to the first corpse, so its side is what should spare it.
    Unit* friendNear = addUnit(3, kSidePlayer, 6, 5);
    board->drawCorpseFire(soldier, 2139);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_EQ(aside->hp, 1000);
    EXPECT_EQ(friendNear->hp, 1000);
    // Both corpses are gone from the fight.
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(second->isValid());
    // Nothing left to burn: nothing happens.
    const int hp = goblin->hp;
    board->drawCorpseFire(soldier, 2139);
    EXPECT_EQ(goblin->hp, hp);
}

TEST_F(DamageEffectsTest, TheBacklashStrikesByTheEnemysOwnMagicAndSparesThoseWithout)
{
    Unit* mute = addUnit(51, kSideEnemy, 8, 8);
    mute->magic = 0;
    goblin->magic = 100;
    // With both defences at 0 nothing is taken off, whichever of them the hit reads; the goblin's
    // magic of 100 must then cost it over 300.
    goblin->magicDefence = goblin->defence = 0;
    board->drawMagicBacklash(soldier, 2188);
    EXPECT_LT(goblin->hp, 1000 - 300);
    EXPECT_EQ(mute->hp, 1000);
    EXPECT_EQ(scout->hp, 1000);
    EXPECT_TRUE(sounds().size() <= 1u);
}

TEST_F(DamageEffectsTest, SealAndGravityEmptyTheOpposingPoolEvenWithNoEnemyStanding)
{
    goblin->alive = false;
    for (const bool gravity : {false, true}) {
        // The goblin casts as well although it is fallen, so both directions of the pools are
        // covered.
        for (Unit* caster : {soldier, goblin}) {
            board->playerEther = 50;
            board->enemyEther = 60;
            // Both pools are refilled before each of the four casts, otherwise a 0 could be left
            // from the one before.
            gravity ? board->drawGravity(caster) : board->drawPoisonImpact(caster);
            // The caster's own pool keeps what it had (and the ether of its hits).
            EXPECT_EQ(caster == soldier ? board->enemyEther : board->playerEther, 0);
            EXPECT_GE(caster == soldier ? board->playerEther : board->enemyEther, caster == soldier ? 50 : 60);
        }
    }
    goblin->alive = true;
}

TEST_F(DamageEffectsTest, TheSealBindsEveryEnemyAndCountsEvenThoseItCannotBuff)
{
    Unit* object = addUnit(150, kSideEnemy, 8, 8);
    // The answers become the goblin's buff durations in the order drawn: 2 for cannot act, 5 for
    // stun, 3 for confusion. Another order of draws would swap them.
    board->random.script({2, 5, 3});
    const std::int32_t credit = soldier->battle.contribution;
    board->drawPoisonImpact(soldier);
    EXPECT_EQ(runningBuffs(goblin), (std::vector<std::int32_t> {kBuffCannotAct, kBuffStun, kBuffConfusion}));
    EXPECT_EQ(board->getBuff(goblin, kBuffCannotAct)->duration, 2);
    EXPECT_EQ(board->getBuff(goblin, kBuffStun)->duration, 5);
    EXPECT_EQ(board->getBuff(goblin, kBuffConfusion)->duration, 3);
    EXPECT_TRUE(runningBuffs(object).empty());
    // Two credits, for the goblin and for the object that took no buff.
    EXPECT_EQ(soldier->battle.contribution, credit + 2);
}

TEST_F(DamageEffectsTest, GravityStrikesByHalfTheCurrentHitPointsAndStuns)
{
    // Below the full 1000 on purpose. Half of 800 is 400, so at least 400 must remain; an
    // unreduced half of 1000 would leave only 300.
    goblin->hp = 800;
    board->drawGravity(soldier);
    EXPECT_LT(goblin->hp, 800);
    EXPECT_GE(goblin->hp, 400);
    EXPECT_TRUE(board->hasBuff(goblin, kBuffStun));
    EXPECT_EQ(scout->hp, 1000);
}

TEST_F(DamageEffectsTest, TheDrainHealsItsCasterByWhatItsHitDealtEvenIntoAShield)
{
    place(soldier, 3, 5);
    place(goblin, 5, 5);
    soldier->battle.target = goblin;
    soldier->hp = 200;
    // An older hit of the caster is not what the drain gives back.
    soldier->battle.lastDamage = 500;
    board->attachBuff(goblin, kBuffShield, 5);
    // Large enough to swallow the whole hit, so the loss of shield points is exactly what was
    // dealt.
    goblin->battle.shieldPoints = 5000;
    const int before = board->liveParticleCount;
    board->drawSucksBlood(soldier, 2140);
    // The drain flies as one particle, and the hit and the heal come only while stepping.
    EXPECT_EQ(board->liveParticleCount, before + 1);
    stepper->step(12);
    const int dealt = 5000 - goblin->battle.shieldPoints;
    EXPECT_GT(dealt, 0);
    EXPECT_EQ(goblin->hp, 1000);
    EXPECT_EQ(soldier->hp, 200 + dealt);
    // The amount is used up by the heal, so a later drain cannot give it back again.
    EXPECT_EQ(soldier->battle.lastDamage, 0);
}

TEST_F(DamageEffectsTest, ADrainThatDealtNothingMakesNoHealAndLeavesItsCasterFrozen)
{
    place(soldier, 3, 5);
    place(goblin, 5, 5);
    // Another enemy keeps the wave going when the goblin falls.
    addUnit(51, kSideEnemy, 9, 9);
    soldier->battle.target = goblin;
    soldier->hp = 200;
    board->attachBuff(soldier, kBuffIcing, 5);
    board->drawSucksBlood(soldier, 2140);
    // The target falls before the ball reaches it: the hit never lands.
    goblin->takeDamage(goblin->hp);
    stepper->step(12);
    EXPECT_EQ(soldier->hp, 200);
    EXPECT_TRUE(board->hasBuff(soldier, kBuffIcing)) << "no heal of 0 to thaw it";
    EXPECT_EQ(soldier->battle.disabledKind, 1);
}

TEST_F(DamageEffectsTest, ARockLandsInSmokeOneAboveIt)
{
    const std::size_t sprites = board->effectSprites.size();
    board->landRock(standingPoint(4, 4), 8000);
    ASSERT_EQ(board->effectSprites.size(), sprites + 1);
    // The smoke takes the given order plus one, 8000 to 8001, which draws it over the rock.
    EXPECT_EQ(board->effectSprites.back()->getLocalZOrder(), 8001);
}

} // namespace
