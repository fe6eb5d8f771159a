// The pieces every spell effect shares: the three kinds of particle against
// the budget and their finish, durations by battle speed, who counts as a
// live enemy or ally, the line of points a line effect walks, and the cure.
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

using battletest::BehaviourTest;

// Adds nothing to BehaviourTest, which supplies the board, the stepper and the soldier, goblin and
// scout used below.
class SpellMechanicsTest : public BehaviourTest
{};

TEST_F(SpellMechanicsTest, ParticlesTakeAndGiveBackBudgetPlacesByTheirKind)
{
    struct Case
    {
        ParticleBudget budget;
        int countBefore;
        bool made;
        int countAfterStart;
        int countAfterFinish;
    };
    // The limit is ten places. A capped particle is made at 9 and refused at 10, an uncapped one
    // goes on to 11, and an uncounted one leaves the count alone at its start and at its finish.
    const Case cases[] = {
        {ParticleBudget::Capped, 9, true, 10, 9},     {ParticleBudget::Capped, 10, false, 10, 10},
        {ParticleBudget::Uncapped, 10, true, 11, 10}, {ParticleBudget::Uncounted, 10, true, 10, 10},
        {ParticleBudget::Uncounted, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.budget) * 100 + c.countBefore);
        // The count is set by hand, so places can be taken without real particles behind them.
        board->liveParticleCount = c.countBefore;
        const std::size_t listed = board->particles.size();
        ember::Node* particle = particleFor(*board, "particle/shining.plist", ember::Vec2(300.0f, 300.0f),
                                            9700, c.budget, 0.25f);
        EXPECT_EQ(particle != nullptr, c.made);
        EXPECT_EQ(board->liveParticleCount, c.countAfterStart);
        EXPECT_EQ(board->particles.size(), listed + (c.made ? 1u : 0u));
        // A quarter of a second is 15 frames at 60 a second; the sixteenth lets the finish go
        // through.
        stepper->step(16);
        EXPECT_EQ(board->liveParticleCount, c.countAfterFinish);
        EXPECT_EQ(board->particles.size(), listed);
        // A second finish of the same particle gives nothing back.
        if (particle) board->removeParticle(particle);
        EXPECT_EQ(board->liveParticleCount, c.countAfterFinish);
    }
}

TEST_F(SpellMechanicsTest, ThirtyCappedEffectsNeverHoldMoreThanTenPlaces)
{
    board->liveParticleCount = 0;
    int made = 0;
    for (int i = 0; i < 30; ++i) {
        // Lengths cycle through 0.1 to 0.4 s, a mean of 15 frames. With one request a frame,
        // demand settles near 15 at once, above the ten places, so the cap really bites.
        const float seconds = 0.1f * static_cast<float>(i % 4 + 1);
        if (particleFor(*board, "particle/bressEff.plist", ember::Vec2(200.0f + i, 300.0f), 9700,
                        ParticleBudget::Capped, seconds))
            ++made;
        EXPECT_LE(board->liveParticleCount, kParticleBudget);
        stepper->step();
    }
    // If places were not given back, the count would stop at ten made. More than ten shows that
    // finished effects free their places for later ones.
    EXPECT_GT(made, 10);
    // The longest effect runs 0.4 s, or 24 frames, so 60 frames outlast the last one made.
    stepper->step(60);
    EXPECT_EQ(board->liveParticleCount, 0);
    // The nodes leave the board a second after their finish.
    stepper->step(61);
    EXPECT_TRUE(board->particles.empty());
}

TEST_F(SpellMechanicsTest, DurationsFollowTheBattleSpeed)
{
    // The battle speed multiplies a duration: 0.25 s becomes 0.125 s at 0.5 and 0.5 s at 2. A
    // larger value therefore means a slower fight.
    for (const float divisor : {1.0f, 0.5f, 2.0f}) {
        game()->battleSpeed = divisor;
        EXPECT_FLOAT_EQ(timesSpeed(*board, 0.25f), 0.25f * divisor);
    }
}

TEST_F(SpellMechanicsTest, LiveEnemiesAndAlliesNeedBothStandingFighters)
{
    Unit* corpse = addUnit(51, kSideEnemy, 8, 8);
    corpse->alive = false;
    // Neither of its flags is cleared, unlike the corpse and the gone unit, so it is turned down
    // for what it is and not for its state.
    Unit* object = addUnit(601, kSideEnemy, 8, 9);
    Unit* gone = addUnit(51, kSideEnemy, 9, 9);
    gone->valid = false;
    struct Case
    {
        Unit* caster;
        Unit* unit;
        bool enemy;
        bool ally;
    };
    // Sides are judged relative to the caster, hence the goblin's view of the soldier in the last
    // row. A null unit must be answered with no to both questions.
    const Case cases[] = {
        {soldier, goblin, true, false},  {soldier, scout, false, true}, {soldier, corpse, false, false},
        {soldier, object, false, false}, {soldier, gone, false, false}, {soldier, nullptr, false, false},
        {goblin, soldier, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLiveEnemy(c.caster, c.unit), c.enemy);
        EXPECT_EQ(isLiveAlly(c.caster, c.unit), c.ally);
    }
    // A fallen caster has neither.
    soldier->alive = false;
    EXPECT_FALSE(isLiveEnemy(soldier, goblin));
    EXPECT_FALSE(isLiveAlly(soldier, scout));
    EXPECT_FALSE(isEligibleCaster(object));
    EXPECT_TRUE(isEligibleCaster(soldier));
}

TEST_F(SpellMechanicsTest, TheEnemySweepTakesLiveEnemiesInBoardOrder)
{
    Unit* second = addUnit(51, kSideEnemy, 8, 8);
    Unit* corpse = addUnit(51, kSideEnemy, 8, 9);
    corpse->alive = false;
    Unit* third = addUnit(52, kSideEnemy, 9, 9);
    std::vector<Unit*> swept;
    for (const Retained<Unit>& held : sweepEnemies(*board, soldier)) swept.push_back(held.get());
    std::vector<Unit*> expected;
    // The expected order is read from the board's own list, so the test does not assume that units
    // are listed in the order they were added.
    for (Unit* unit : board->units) {
        if (unit == goblin || unit == second || unit == third) expected.push_back(unit);
    }
    EXPECT_EQ(swept, expected);
}

TEST_F(SpellMechanicsTest, LinePointsRun90ApartUntilTheFirstOffTheTiles)
{
    struct Case
    {
        int fromColumn, fromRow, toColumn, toRow;
        std::size_t most;
    };
    // The second row aims at a neighbouring tile. Its points still run on past the target, because
    // the edge of the tiles ends the line and not its end point.
    const Case cases[] = {
        {0, 0, 11, 11, 29},
        {5, 5, 6, 5, 29},
        {11, 0, 11, 11, 29},
        {0, 6, 11, 6, 29},
    };
    for (const Case& c : cases) {
        const ember::Vec2 from = standingPoint(c.fromColumn, c.fromRow);
        const ember::Vec2 to = standingPoint(c.toColumn, c.toRow);
        const std::vector<ember::Vec2> points = linePoints(*board, from, to);
        SCOPED_TRACE(points.size());
        ASSERT_FALSE(points.empty());
        EXPECT_LE(points.size(), c.most);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The first point lies 90 from the start, not on it, and distances are measured with
            // boardDistance rather than on the screen.
            EXPECT_NEAR(boardDistance(from, points[i]), 90.0f * static_cast<float>(i + 1), 0.05f);
            EXPECT_NE(board->getTileAtPoint(points[i]), nullptr);
        }
        // The next point would be off the usable tiles (or past the most).
        const float t = 90.0f / boardDistance(from, to) * static_cast<float>(points.size() + 1);
        if (points.size() < kMostLinePoints) {
            EXPECT_EQ(board->getTileAtPoint(from * (1.0f - t) + to * t), nullptr);
        }
    }
    // From the board's corner straight outward: nothing.
    const ember::Vec2 corner = standingPoint(0, 0);
    // Mirroring tile (1, 1) through the corner gives a direction that leaves the board at once, so
    // even the first point has no tile.
    EXPECT_TRUE(linePoints(*board, corner, corner + (corner - standingPoint(1, 1))).empty());
}

TEST_F(SpellMechanicsTest, ACureTakesEveryListedDebuffAndLeavesTheRest)
{
    // Helpful and harmful buffs are mixed, with some harmful ones side by side. A cure that
    // skipped the entry after one it removed would leave one of those behind.
    for (const std::int32_t type : {kBuffPoison, kBuffSpeedUp, kBuffConfusion, kBuffAttackUp, kBuffStun,
                                    kBuffCannotAct, kBuffDefenceUp, kBuffParalysis, kBuffIcing})
        board->attachBuff(scout, type, 5);
    cureUnit(*board, scout);
    EXPECT_EQ(runningBuffs(scout), (std::vector<std::int32_t> {kBuffSpeedUp, kBuffAttackUp, kBuffDefenceUp}));
    // The depth must be back at zero, so that the cure leaves no walk over the buffs open.
    EXPECT_EQ(scout->battle.buffWalkDepth, 0);
    // Board objects and missing units are left alone.
    cureUnit(*board, nullptr);
}

} // namespace
