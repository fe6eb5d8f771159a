// Volleys over small target lists: each standing unit of the list gets its
// own shot or strike in list order, the fallen are skipped (the drain stops
// at them), and the closing sound plays also for an empty list.
#include <gtest/gtest.h>

#include <algorithm>

#include "SkillTestSupport.h"

namespace {

using battletest::SkillTest;

// The base fixture's soldier casts; goblin and second stand as targets, and fallen fills a place
// in a list where a skill should skip or stop.
class VolleyTest : public SkillTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the soldier and the goblin placed below are its units.
        SkillTest::SetUp();
        place(soldier, 4, 5);
        place(goblin, 6, 5);
        second = addUnit(51, kSideEnemy, 6, 7);
        fallen = addUnit(51, kSideEnemy, 7, 6);
        // Only the flag changes. The hp stays at 1000, so a later reading of 1000 shows that no
        // hit reached it.
        fallen->alive = false;
    }

    // Readies the soldier's current action against the list. The goblin is passed as a separate
    // argument whatever the list holds, so an empty list still comes with a unit there.
    void target(const std::vector<Unit*>& units)
    {
        readySkill(soldier, soldier->currentAction, goblin, units);
    }

    // Counts exact matches of the path among the sounds recorded so far; a test that wants one
    // call's sounds clears services.calls first.
    int heard(const std::string& sound) const
    {
        const std::vector<std::string> all = sounds();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }

    // The sum over the three bomb sounds, so a test need not know which one was played.
    int smallBombs() const
    {
        return heard("sound/se_smallBomb01.wav") + heard("sound/se_smallBomb02.wav")
            + heard("sound/se_smallBomb03.wav");
    }

    Unit* second = nullptr;
    Unit* fallen = nullptr;
};

TEST_F(VolleyTest, FireBallsFlyAtEveryStandingTargetWhateverTheBudget)
{
    target({goblin, fallen, second});
    // Starting from 10, the two standing targets add one each, which gives 12; the fallen adds
    // none.
    board->liveParticleCount = 10;
    board->drawFireMultiBall(soldier, 2120);
    EXPECT_EQ(board->liveParticleCount, 12);
    EXPECT_EQ(smallBombs(), 1);
    // Seventeen steps let the balls land: the damage shows and the count is back at 10.
    stepper->step(17);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, 1000);
    EXPECT_EQ(fallen->hp, 1000);
    EXPECT_EQ(board->liveParticleCount, 10);
    // An empty list still sounds.
    target({});
    // Without clearing, the first volley's bomb would be counted again and the sum would be 2.
    services.calls.clear();
    board->drawFireMultiBall(soldier, 2120);
    EXPECT_EQ(smallBombs(), 1);
}

TEST_F(VolleyTest, AProminenceBurstHitsAndBurnsEveryTargetEvenWithoutParticles)
{
    target({goblin, fallen, second});
    // The count has to stay at 10, so the hits and burns below come without a new particle.
    board->liveParticleCount = 10;
    board->drawProminenceBurst(soldier, 2177);
    EXPECT_EQ(board->liveParticleCount, 10);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, 1000);
    EXPECT_EQ(goblin->lastAttacker, soldier);
    // One burning patch for each standing target in list order, so index 0 belongs to the goblin.
    ASSERT_EQ(board->groundObjects.size(), 2u);
    EXPECT_EQ(board->groundObjects.at(0)->position, goblin->getPosition());
    EXPECT_EQ(board->groundObjects.at(0)->radius, 2);
    EXPECT_EQ(smallBombs(), 1);
    // Only in a fight.
    board->state = kBoardWalking;
    // Back to full hp, so that damage dealt while walking would show.
    goblin->hp = 1000;
    board->drawProminenceBurst(soldier, 2177);
    EXPECT_EQ(goblin->hp, 1000);
    board->state = kBoardFighting;
}

TEST_F(VolleyTest, TheShockWaveParalysesWhoeverIsNotShieldedOrStillRecovering)
{
    Unit* shielded = goblin;
    Unit* paralysed = second;
    Unit* recovering = addUnit(51, kSideEnemy, 8, 5);
    Unit* open = addUnit(51, kSideEnemy, 8, 7);
    board->attachBuff(shielded, kBuffShield, 5);
    board->attachBuff(paralysed, kBuffParalysis, 5);
    // Both timers are set without the buff: 10 still keeps a new paralysis off, 0 lets it through.
    recovering->battle.paralysisTimer = 10.0f;
    open->battle.paralysisTimer = 0.0f;
    target({shielded, paralysed, recovering, fallen, open});
    const std::int32_t credit = soldier->battle.contribution;
    board->drawShockWave(soldier);
    EXPECT_FALSE(board->hasBuff(shielded, kBuffParalysis));
    EXPECT_FALSE(board->hasBuff(recovering, kBuffParalysis));
    EXPECT_TRUE(board->hasBuff(open, kBuffParalysis));
    // Every standing target counts, paralysed or not.
    EXPECT_EQ(soldier->battle.contribution, credit + 4);
    // A wave for each, while the budget lasts.
    EXPECT_EQ(board->liveParticleCount, 4);
}

TEST_F(VolleyTest, TheDrainHealsTheCasterAThirdOfEachRoll)
{
    // With an attack of 3, the scripted 0.0 gives a roll of 2 and 0.5 a roll of 3; a third in
    // whole numbers is 0 and 1.
    soldier->attack = 3;
    struct Case
    {
        double roll;
        std::int32_t healed;
    };
    // Rolls of 2 add nothing; 3 adds 1.
    const Case cases[] = {{0.0, 0}, {0.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        soldier->hp = 500;
        target({goblin});
        services.calls.clear();
        board->random.script({c.roll});
        board->drawDrainFlames(soldier, 2141);
        EXPECT_EQ(soldier->hp, 500 + c.healed);
        EXPECT_LT(goblin->hp, 1000);
        EXPECT_EQ(heard("sound/se_flame.wav"), 1);
        // Healed again, or the next case would pass on this one's damage.
        goblin->hp = 1000;
    }
}

TEST_F(VolleyTest, TheDrainStopsAtTheFirstFallenTarget)
{
    // The fallen stands first, so the goblin behind it is not reached and the closing sound is
    // left out too.
    target({fallen, goblin});
    board->drawDrainFlames(soldier, 2141);
    EXPECT_EQ(goblin->hp, 1000);
    EXPECT_TRUE(sounds().empty());
    // An empty list: the sound without a heal.
    soldier->hp = 500;
    target({});
    board->drawDrainFlames(soldier, 2141);
    EXPECT_EQ(soldier->hp, 500);
    EXPECT_EQ(heard("sound/se_flame.wav"), 1);
}

TEST_F(VolleyTest, CarpetBombingLobsASlugNearEveryVisibleTarget)
{
    goblin->battle.hidden = true;
    target({goblin, fallen, second});
    const std::size_t before = board->effectSprites.size();
    board->drawCarpetBombing(soldier, 2135);
    // The smoke and one slug: the hidden goblin gets none.
    EXPECT_EQ(board->effectSprites.size(), before + 2);
    EXPECT_EQ(heard("sound/se_meteorBomb.wav"), 1);
    goblin->battle.hidden = false;
    target({goblin, second});
    board->drawCarpetBombing(soldier, 2135);
    // A running total: 2 from the first call, then the smoke and two slugs of this one.
    EXPECT_EQ(board->effectSprites.size(), before + 5);
    target({});
    board->drawCarpetBombing(soldier, 2135);
    // Three calls, three sounds, the one with the empty list included.
    EXPECT_EQ(heard("sound/se_meteorBomb.wav"), 3);
}

TEST_F(VolleyTest, KnivesFlyFromOnePointToEveryStandingTarget)
{
    target({goblin, fallen, second});
    board->drawKnifeAround(soldier, 2143);
    stepper->step(20);
    EXPECT_LT(goblin->hp, 1000);
    EXPECT_LT(second->hp, 1000);
    EXPECT_EQ(fallen->hp, 1000);
    // Knives fly silently.
    EXPECT_EQ(heard("sound/se_bowShot.wav"), 0);
}

} // namespace
