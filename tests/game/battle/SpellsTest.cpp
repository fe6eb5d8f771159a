// The area spells: lightning and its paralysis by code, frost balls that
// freeze one time in two, prominences and their burn chains, the meteor,
// the dragon's breath and the slug blast's reach and count.
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

using battletest::BehaviourTest;

// The caster and its first enemy stand in one row, three columns apart. Spells that take a target
// list get it through list(); the sweeping ones find their enemies on the board.
class SpellsTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since it provides the units that are placed here.
        BehaviourTest::SetUp();
        place(soldier, 3, 5);
        place(goblin, 6, 5);
    }

    void list(Unit* caster, const std::vector<Unit*>& units)
    {
        // The old list is replaced, not extended, so an empty vector leaves the caster without
        // targets.
        caster->skillTargets.clear();
        for (Unit* unit : units) caster->skillTargets.pushBack(unit);
    }

    // Scripts the draws of a spell's hit on the target (the amount, then as
    // many as a probing hit of the same caster on it takes, each answered 0)
    // and then the roll that follows the hit.
    void scriptRollAfterHit(Unit* caster, Unit* target, std::int32_t code, double roll)
    {
        // The probe is a real hit, and what it does to the target stays. Shields in these tests
        // are given 100000 points so that they outlast both the probe and the spell.
        std::vector<std::string> probe;
        board->random.setJournal(&probe);
        board->hitUnit(caster, target, 100, code);
        // The journal goes back to the shared list before probe goes out of scope, since the
        // generator was handed its address.
        board->random.setJournal(&draws);
        // The loop runs once more than the probe drew, and the extra zero answers the amount drawn
        // before the hit. With two draws in the probe, three zeros are queued and the roll comes
        // fourth.
        for (std::size_t i = 0; i <= probe.size(); ++i) board->random.script({0.0});
        board->random.script({roll});
    }

    int heard(const std::string& sound) const
    {
        // This counts exact matches among all sounds so far, so a test that casts more than once
        // clears services.calls before it expects a single one.
        const std::vector<std::string> all = sounds();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }
};

TEST_F(SpellsTest, LightningParalysesOnlyForItsCodesSevenTimesInEleven)
{
    struct Case
    {
        std::int32_t code;
        double roll;
        bool attempt;
    };
    // Rolls run from 0 to 10 and succeed from 4 up, which gives 7 of 11. The rows at 3 and 4 pin
    // that edge, and 2121 does not paralyse even with a 10.
    const Case cases[] = {{2121, 10, false}, {2157, 4, true},  {2157, 3, false},
                          {2176, 10, true},  {2178, 0, false}, {2178, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 100 + static_cast<int>(c.roll));
        // Every case gets a new target, because a paralysis left from the case before would spoil
        // the check.
        Unit* target = addUnit(51, kSideEnemy, 6, 6);
        list(soldier, {target});
        const std::int32_t credit = soldier->battle.contribution;
        services.calls.clear();
        // 2121 draws no roll at all.
        if (c.code != 2121) scriptRollAfterHit(soldier, target, c.code, c.roll);
        board->drawSpark(soldier, c.code);
        EXPECT_EQ(board->hasBuff(target, kBuffParalysis), c.attempt);
        // The credit belongs to the paralysis attempt; the damage alone earns none.
        EXPECT_EQ(soldier->battle.contribution, credit + (c.attempt ? 1 : 0));
        EXPECT_LT(target->hp, 1000);
        EXPECT_EQ(heard("sound/se_spark.wav"), 1);
        target->valid = false;
    }
}

TEST_F(SpellsTest, AShieldedUnitStillCostsTheAttemptAndItsCredit)
{
    list(soldier, {goblin});
    board->attachBuff(goblin, kBuffShield, 5);
    goblin->battle.shieldPoints = 100000;
    const std::int32_t credit = soldier->battle.contribution;
    // A roll of 10 succeeds, so it is the shield that keeps the paralysis off and not the draw.
    scriptRollAfterHit(soldier, goblin, 2178, 10);
    board->drawSpark(soldier, 2178);
    EXPECT_FALSE(board->hasBuff(goblin, kBuffParalysis));
    // Credit is given for a successful roll, before it is known whether the buff takes hold.
    EXPECT_EQ(soldier->battle.contribution, credit + 1);
}

TEST_F(SpellsTest, LightningOnAllStrikesEveryLiveEnemyInBoardOrder)
{
    Unit* second = addUnit(51, kSideEnemy, 8, 8);
    Unit* corpse = addUnit(51, kSideEnemy, 8, 9);
    corpse->alive = false;
    // No target list is filled here: the sweep picks its enemies from the board. The sound belongs
    // to the cast, so it is heard once however many are struck.
    board->drawAllSpark(soldier, 2178);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, 1000);
    EXPECT_EQ(scout->hp, 1000);
    EXPECT_EQ(heard("sound/se_spark.wav"), 1);
}

TEST_F(SpellsTest, FrostFreezesOneTimeInTwoButNeverThroughAMagicBlockOrAShield)
{
    struct Case
    {
        double roll;
        std::int32_t special;
        bool shielded;
        bool frozen;
        int credit;
    };
    // A roll of 0 freezes and a roll of 1 does not. The last two rows differ in credit: a magic
    // block stops the attempt before it is counted, while a shield stops only the buff.
    const Case cases[] = {{0, 0, false, true, 1},
                          {1, 0, false, false, 0},
                          {0, kSpecialMagicBlock, false, false, 0},
                          {0, 0, true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.roll) * 100 + c.special + (c.shielded ? 1000 : 0));
        Unit* target = addUnit(51, kSideEnemy, 6, 6);
        target->specialSkill = c.special;
        // A blocker's block is spent: the hits land and the roll follows.
        target->battle.blockTimer = 1000.0f;
        if (c.shielded) {
            board->attachBuff(target, kBuffShield, 5);
            target->battle.shieldPoints = 100000;
        }
        const std::int32_t credit = soldier->battle.contribution;
        scriptRollAfterHit(soldier, target, 2122, c.roll);
        // The landing is called directly, without a ball in flight. It takes the target first and
        // the caster second, the reverse of hitUnit.
        board->toAfterFrozenEff(target, soldier, 2122);
        EXPECT_EQ(board->hasBuff(target, kBuffIcing), c.frozen);
        EXPECT_EQ(soldier->battle.contribution, credit + c.credit);
        target->valid = false;
    }
}

TEST_F(SpellsTest, FrostBallsLandAtTheEndOfTheirFlightOnlyWhileBothStand)
{
    Unit* second = addUnit(51, kSideEnemy, 7, 7);
    list(soldier, {goblin, second});
    // Five places held by other effects.
    board->liveParticleCount = 5;
    board->drawFrozen(soldier, 2122);
    // Two balls count; the blizzard does not.
    EXPECT_EQ(board->liveParticleCount, 7);
    EXPECT_EQ(heard("sound/se_snow.wav"), 1);
    // The enemy falls while its ball is in the air. Whether it stands is asked at the landing, so
    // the ball must do it no harm.
    second->alive = false;
    stepper->step(10);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_EQ(second->hp, 1000);
    // Each ball gives its place back once, though finished twice, and the
    // blizzard gives none: the other effects keep theirs.
    EXPECT_EQ(board->liveParticleCount, 5);
    stepper->step(60);
    EXPECT_EQ(board->liveParticleCount, 5);
    // Back on its feet, it counts as a live enemy again, so the sweep below has two to aim at.
    second->alive = true;
    // Over budget every enemy still gets its ball, but no blizzard.
    board->liveParticleCount = 10;
    services.calls.clear();
    const std::size_t listed = board->particles.size();
    board->drawAllFrozen(soldier, 2179);
    // Two balls are the whole growth. They ignore the limit and take the count from 10 to 12,
    // while this sweep's blizzard finds no place and is left out.
    EXPECT_EQ(board->particles.size(), listed + 2);
    EXPECT_EQ(board->liveParticleCount, 12);
    EXPECT_EQ(heard("sound/se_snow.wav"), 1);
}

TEST_F(SpellsTest, FrostOnAnEmptyListStillBlowsItsBlizzardAndSounds)
{
    list(soldier, {});
    const std::size_t listed = board->particles.size();
    board->liveParticleCount = 10;
    board->drawFrozen(soldier, 2122);
    // The blizzard takes no place of the budget, so it always blows.
    EXPECT_EQ(board->particles.size(), listed + 1);
    EXPECT_EQ(board->liveParticleCount, 10);
    EXPECT_EQ(heard("sound/se_snow.wav"), 1);
}

TEST_F(SpellsTest, TheIceBreathNeedsATargetAndRoomInTheBudget)
{
    // The breath is aimed at the unit in battle.target, not at the skill's target list.
    soldier->battle.target = goblin;
    const std::size_t listed = board->particles.size();
    board->liveParticleCount = 10;
    board->drawIceBreath(soldier);
    EXPECT_EQ(board->particles.size(), listed);
    // With nine places held there is room for exactly one more, which brings the count to ten.
    board->liveParticleCount = 9;
    board->drawIceBreath(soldier);
    EXPECT_EQ(board->particles.size(), listed + 1);
    EXPECT_EQ(board->liveParticleCount, 10);
    soldier->battle.target = nullptr;
    // The budget is emptied so that the lack of a target is the one reason left for drawing
    // nothing.
    board->liveParticleCount = 0;
    board->drawIceBreath(soldier);
    EXPECT_EQ(board->particles.size(), listed + 1);
}

TEST_F(SpellsTest, ProminencesBurnEachEnemyThreeToFiveTimesUntilItFalls)
{
    // Without defences, a burn is sure to show as lost hp.
    goblin->magicDefence = goblin->defence = 0;
    Unit* second = addUnit(51, kSideEnemy, 8, 8);
    second->magicDefence = second->defence = 0;
    board->random.script({5});
    board->drawProminences(soldier, 2170);
    EXPECT_EQ(heard("sound/se_meteorBomb.wav"), 1);
    EXPECT_EQ(goblin->lastAttacker, soldier);
    // Burning ground under each.
    EXPECT_EQ(board->groundObjects.size(), 2u);
    // Read after the cast and before any frame runs, this separates what the burns take from what
    // the landing took.
    const int afterLanding = second->hp;
    // The second enemy falls after its first burn: no more burns for it.
    stepper->step(30);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, afterLanding);
    // The fall is set by hand between two burns, so the chain has to notice it by itself when the
    // next burn comes due.
    second->hp = 0;
    second->alive = false;
    const int goblinBefore = goblin->hp;
    stepper->step(60);
    EXPECT_EQ(second->hp, 0);
    // Equality is allowed, since the goblin may already have had its last burn by then.
    EXPECT_LE(goblin->hp, goblinBefore);
    // The flames leave and give their places back.
    stepper->step(120);
    EXPECT_EQ(board->liveParticleCount, 0);
}

TEST_F(SpellsTest, TheMeteorFallsOnTheMiddleAndStrikesEveryLiveEnemy)
{
    Unit* second = addUnit(51, kSideEnemy, 8, 8);
    board->drawMeteor(soldier, 2171);
    EXPECT_EQ(heard("sound/se_meteorStart.wav"), 1);
    // It falls for 0.75 s.
    stepper->step(40);
    EXPECT_EQ(goblin->hp, 1000);
    stepper->step(10);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, 1000);
    EXPECT_EQ(scout->hp, 1000);
    stepper->step(240);
    EXPECT_EQ(board->liveParticleCount, 0);
    // After the fight it lands on nothing.
    goblin->hp = 1000;
    board->drawMeteor(soldier, 2171);
    // The state changes after the cast but before the landing, which shows that the meteor checks
    // for a running fight when it lands and not when it starts.
    board->state = kBoardWaveCleared;
    stepper->step(50);
    EXPECT_EQ(goblin->hp, 1000);
    board->state = kBoardFighting;
}

TEST_F(SpellsTest, EachStruckEnemyRunsItsOwnFlameBurstWhichItsNextStepCuts)
{
    Unit* second = addUnit(51, kSideEnemy, 8, 8);
    // The positions are noted before the strike and later tell whose burst a particle is.
    const ember::Vec2 goblinAt = goblin->getPosition();
    const ember::Vec2 secondAt = second->getPosition();
    board->drawMeteor(soldier, 2171);
    // The landing is due near frame 45, so 60 frames are enough. The assertion ends the test here
    // if nothing was struck, as the counts below would then mean nothing.
    ASSERT_GT(stepper->runUntil([&] { return goblin->hp < 1000; }, 60), 0);
    // Struck, the goblin attacks at once: its burst, at least 0.1 s away,
    // is cut; the other enemy's comes.
    goblin->battle.target = soldier;
    // Starting a new action is what drops the goblin's pending burst; the second enemy is left
    // alone and keeps its own.
    board->toAttackAction(goblin, 2001);
    int burstsOnGoblin = 0;
    int burstsOnSecond = 0;
    std::vector<const ember::Node*> seen;
    for (int frame = 0; frame < 40; ++frame) {
        stepper->step();
        for (const ember::Node* particle : board->particles) {
            if (particle->getLocalZOrder() != 10000) continue;
            // A burst stays listed for many frames, so each particle is remembered and counted on
            // its first appearance.
            if (std::find(seen.begin(), seen.end(), particle) != seen.end()) continue;
            seen.push_back(particle);
            if (particle->getPosition() == goblinAt) ++burstsOnGoblin;
            if (particle->getPosition() == secondAt) ++burstsOnSecond;
        }
    }
    EXPECT_EQ(burstsOnGoblin, 0);
    EXPECT_EQ(burstsOnSecond, 1);
}

TEST_F(SpellsTest, TheDragonsBreathScorchesEveryEnemyAndSoundsWithNone)
{
    board->liveParticleCount = 0;
    board->breathStart(soldier, soldier->getPosition(), 2158);
    // The breath itself takes one place of the budget.
    EXPECT_EQ(board->liveParticleCount, 1);
    // The attacker is recorded at once, before a frame has run, while the damage is looked for
    // within the following second.
    EXPECT_EQ(goblin->lastAttacker, soldier);
    stepper->step(60);
    EXPECT_LT(goblin->hp, 1000);
    // The only enemy is taken out, so the second cast has nobody to scorch and must still sound.
    goblin->alive = false;
    services.calls.clear();
    board->breathStart(soldier, soldier->getPosition(), 2158);
    EXPECT_EQ(heard("sound/se_meteorBomb.wav"), 1);
    goblin->alive = true;
}

TEST_F(SpellsTest, ASlugBlastReachesByItsCodeAndStrikesAtMostItsDrawInListOrder)
{
    struct Case
    {
        std::int32_t code;
        double most;
        float offset;
        int struck;
    };
    // Units 100 to the side: beyond a basic shot's 90, within a skill's 216.
    const Case cases[] = {{2001, 4, 100.0f, 0},
                          {2133, 4, 100.0f, 3},
                          {2135, 2, 100.0f, 2},
                          {2001, 4, 40.0f, 3},
                          {2135, 1, 40.0f, 1}};
    // In the far corner the goblin is out of reach and cannot use up one of the drawn strikes.
    place(goblin, 11, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 10 + static_cast<int>(c.most));
        const ember::Vec2 at = standingPoint(6, 6);
        std::vector<Unit*> near;
        for (int i = 0; i < 3; ++i) {
            Unit* unit = addUnit(51, kSideEnemy, 6, 6);
            unit->setPosition(at + ember::Vec2(c.offset, static_cast<float>(i)));
            near.push_back(unit);
        }
        ember::Node* slug = ember::Node::create();
        // The blast stands the point on its tile's ground.
        const MapTile* tile = board->findTileAt(at, false);
        // The blast takes the height of the ground off again, 23 for each level, so the slug is
        // raised by as much to end up at the chosen point. On a tile of height 2 that is 46.
        slug->setPosition(at + ember::Vec2(0.0f, tile ? 23.0f * tile->height : 0.0f));
        board->random.script({c.most});
        const std::int32_t credit = soldier->battle.contribution;
        board->drawSlugBlast(slug, soldier, c.code);
        int struck = 0;
        for (std::size_t i = 0; i < near.size(); ++i) {
            const bool hit = near[i]->hp < 1000;
            struck += hit ? 1 : 0;
            // The first ones of the list, not the nearest.
            EXPECT_EQ(hit, static_cast<int>(i) < c.struck);
            // Poison comes with 2133 alone, and the caster earns one credit for each unit
            // poisoned.
            EXPECT_EQ(board->hasBuff(near[i], kBuffPoison), hit && c.code == 2133);
        }
        EXPECT_EQ(struck, c.struck);
        EXPECT_EQ(soldier->battle.contribution, credit + (c.code == 2133 ? c.struck : 0));
        // Units of earlier cases would stand at the same point and come first in the list, so they
        // are taken out of play before the next case.
        for (Unit* unit : near) {
            unit->alive = false;
            unit->valid = false;
        }
    }
}

TEST_F(SpellsTest, TheFireShellBurnsItsPointAndTheFourAroundOnTheBoard)
{
    struct Case
    {
        int column;
        int row;
        std::size_t fields;
    };
    // At the corner, two of the four neighbouring points lie off the board, which leaves three
    // fields out of five.
    const Case cases[] = {{5, 5, 5}, {0, 0, 3}};
    for (const Case& c : cases) {
        board->groundObjects.clear();
        ember::Node* slug = ember::Node::create();
        const ember::Vec2 at = standingPoint(c.column, c.row);
        const MapTile* tile = board->findTileAt(at, false);
        slug->setPosition(at + ember::Vec2(0.0f, tile ? 23.0f * tile->height : 0.0f));
        board->drawSlugBlast(slug, soldier, 2134);
        std::size_t expected = 0;
        for (const ember::Vec2 offset :
             {ember::Vec2(0.0f, 0.0f), ember::Vec2(60.0f, 30.0f), ember::Vec2(-60.0f, 30.0f),
              ember::Vec2(60.0f, -30.0f), ember::Vec2(-60.0f, -30.0f)})
            expected += board->getTileAtPoint(at + offset) ? 1u : 0u;
        // The first check ties the table to the real map and the second ties the spell to it. If
        // only the first fails, the map has changed and not the spell.
        EXPECT_EQ(expected, c.fields);
        EXPECT_EQ(board->groundObjects.size(), c.fields);
    }
}

TEST_F(SpellsTest, GatheredEtherFromEightAlliesIsThirtyTwoToSixtyFourDoubledForKillEther)
{
    // Six more join the soldier and the scout, which makes eight to gather from.
    for (int i = 0; i < 6; ++i) addUnit(5, kSidePlayer, 1 + i, 8);
    struct Case
    {
        double share;
        std::int32_t special;
        std::int32_t gained;
    };
    // Eight shares of 4 give 32 and eight of 8 give 64. The caster's special then doubles the sum
    // to 64 and 128.
    const Case cases[]
        = {{4, 0, 32}, {8, 0, 64}, {4, kSpecialDoubleKillEther, 64}, {8, kSpecialDoubleKillEther, 128}};
    for (const Case& c : cases) {
        board->playerEther = 0;
        soldier->specialSkill = c.special;
        // One answer is queued for each of the eight allies, so the sum does not depend on chance.
        board->random.script({c.share, c.share, c.share, c.share, c.share, c.share, c.share, c.share});
        board->startGatherEther(soldier);
        // The ether is not there at the moment of the call; a few frames have to pass first.
        stepper->step(3);
        EXPECT_EQ(board->playerEther, c.gained);
    }
    soldier->specialSkill = 0;
}

} // namespace
