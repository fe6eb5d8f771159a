// The support effects of the skills: the blessing cures and buffs the
// player classes of its list, the mass cure heals and cures the caster's
// side, the self heal by class and special, the reveal of hidden enemies
// and mines, and coin theft with its range and its refusal on the fallen.
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

using battletest::BehaviourTest;

class SupportEffectsTest : public BehaviourTest
{
protected:
    int heard(const std::string& sound) const
    {
        const std::vector<std::string> all = sounds();
        return static_cast<int>(std::count(all.begin(), all.end(), sound));
    }

    void list(Unit* caster, const std::vector<Unit*>& units)
    {
        caster->skillTargets.clear();
        for (Unit* unit : units) caster->skillTargets.pushBack(unit);
    }
};

TEST_F(SupportEffectsTest, TheBlessingCuresAndBuffsThePlayerClassesOfItsList)
{
    Unit* monster = addUnit(60, kSidePlayer, 2, 2);
    Unit* fallen = addUnit(5, kSidePlayer, 2, 4);
    fallen->alive = false;
    board->attachBuff(scout, kBuffPoison, 5);
    board->attachBuff(scout, kBuffStun, 5);
    board->attachBuff(monster, kBuffPoison, 5);
    list(soldier, {scout, monster, fallen, soldier});
    // The budget holds the particles back, not the blessing.
    for (const int budget : {0, 10}) {
        SCOPED_TRACE(budget);
        board->liveParticleCount = budget;
        const std::int32_t credit = soldier->battle.contribution;
        services.calls.clear();
        board->drawBress(soldier);
        EXPECT_EQ(runningBuffs(scout), (std::vector<std::int32_t> {kBuffDefenceUp, kBuffAttackUp}));
        EXPECT_EQ(runningBuffs(soldier), (std::vector<std::int32_t> {kBuffDefenceUp, kBuffAttackUp}));
        EXPECT_EQ(runningBuffs(monster), (std::vector<std::int32_t> {kBuffPoison}));
        EXPECT_TRUE(runningBuffs(fallen).empty());
        EXPECT_EQ(soldier->battle.contribution, credit + 2);
        EXPECT_EQ(board->liveParticleCount, budget == 0 ? 2 : 10);
        EXPECT_EQ(heard("sound/se_cure.wav"), 1);
    }
    // Nobody to bless: only the sound.
    list(goblin, {});
    services.calls.clear();
    board->drawBress(goblin);
    EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_cure.wav"});
}

TEST_F(SupportEffectsTest, TheMassCureHealsHalfAndCuresTheCastersSideEvenOverBudget)
{
    Unit* machine = addUnit(102, kSidePlayer, 2, 2);
    machine->hp = 100;
    soldier->hp = 100;
    scout->hp = 900;
    goblin->hp = 100;
    board->attachBuff(scout, kBuffConfusion, 5);
    board->liveParticleCount = 10;
    board->drawMassCure(soldier);
    EXPECT_EQ(soldier->hp, 600);
    EXPECT_EQ(scout->hp, 1000);
    EXPECT_EQ(machine->hp, 100);
    EXPECT_EQ(goblin->hp, 100);
    EXPECT_TRUE(runningBuffs(scout).empty());
    EXPECT_EQ(board->liveParticleCount, 10);
    EXPECT_EQ(heard("sound/se_cure.wav"), 1);
    // Only in a fight.
    board->state = kBoardWaveCleared;
    soldier->hp = 100;
    services.calls.clear();
    board->drawMassCure(soldier);
    EXPECT_EQ(soldier->hp, 100);
    EXPECT_TRUE(sounds().empty());
    board->state = kBoardFighting;
}

TEST_F(SupportEffectsTest, TheSelfHealByClassAndSpecial)
{
    struct Case
    {
        std::int32_t classId;
        std::int32_t special;
        std::int32_t healed;
    };
    const Case cases[]
        = {{1, 0, 200}, {1, kSpecialStrongHeals, 400}, {59, 0, 900}, {59, kSpecialStrongHeals, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId * 100 + c.special);
        soldier->classId = c.classId;
        soldier->specialSkill = c.special;
        soldier->hp = 100;
        soldier->battle.actionPhase = kPhaseBusy;
        services.calls.clear();
        board->selfHeal(soldier);
        EXPECT_EQ(soldier->hp, 100 + c.healed);
        EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
        EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_heal.wav"});
    }
    soldier->classId = 1;
}

TEST_F(SupportEffectsTest, TheRevealShowsAVeiledEnemyAndUncoversEnemyMinesWithin270)
{
    place(goblin, 3, 1);
    Unit* far = addUnit(51, kSideEnemy, 11, 11);
    for (Unit* hidden : {goblin, far}) {
        board->attachBuff(hidden, kBuffInvisible, 5);
        board->attachBuff(hidden, kBuffInvisibleLong, 5);
    }
    ASSERT_TRUE(goblin->battle.hidden);
    struct Mine
    {
        std::int32_t side;
        int column;
        bool hidden;
        bool revealed;
    };
    const Mine mines[] = {{kSideEnemy, 2, true, true},
                          {kSidePlayer, 2, true, false},
                          {kSideEnemy, 9, true, false},
                          {kSideEnemy, 3, false, false}};
    for (const Mine& mine : mines) {
        auto* field = new DamageObject();
        const ember::Vec2 at = standingPoint(mine.column, 1);
        ASSERT_TRUE(field->init(kGroundMine, 10, mine.side, 1, 1, at, 0));
        field->flag = mine.hidden;
        // Its picture on the board as a laid mine's.
        field->sprite->setOpacity(0);
        board->addChild(field->sprite, static_cast<int>(3000.0f - at.y - 24.0f));
        board->groundObjects.pushBack(field);
        field->release();
    }
    soldier->battle.actionPhase = kPhaseBusy;
    board->drawDispel(soldier);
    // The short veil goes, and its end shows the goblin; the long one keeps
    // only its icon.
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t> {kBuffInvisibleLong});
    EXPECT_FALSE(goblin->battle.hidden);
    EXPECT_EQ(goblin->sprite->getOpacity(), 255);
    EXPECT_EQ(runningBuffs(far), (std::vector<std::int32_t> {kBuffInvisible, kBuffInvisibleLong}));
    EXPECT_TRUE(far->battle.hidden);
    for (std::size_t i = 0; i < std::size(mines); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(board->groundObjects.at(i)->flag, mines[i].hidden && !mines[i].revealed);
        EXPECT_EQ(board->groundObjects.at(i)->sprite->getOpacity(), mines[i].revealed ? 180 : 0);
    }
    // The mine's smoke stands at the mine object's depth + 1: the object is
    // kept in the ground list, not on the board, so just over the ground.
    ASSERT_FALSE(board->effectSprites.empty());
    EXPECT_EQ(board->effectSprites.back()->getLocalZOrder(), 1);
    EXPECT_EQ(board->effectSprites.back()->getPosition(), standingPoint(2, 1));
    // One for the lifted veil, one for the mine.
    EXPECT_EQ(heard("sound/se_smoke.wav"), 2);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
    // Shown, the goblin is no one a reveal looks for: its long veil runs on.
    board->drawDispel(soldier);
    EXPECT_EQ(runningBuffs(goblin), std::vector<std::int32_t> {kBuffInvisibleLong});
    EXPECT_EQ(heard("sound/se_smoke.wav"), 2);
}

TEST_F(SupportEffectsTest, CoinTheftTakes20To50FromAStandingTargetOnly)
{
    struct Case
    {
        double scripted;
        std::int32_t taken;
    };
    const Case cases[] = {{20, 20}, {50, 50}, {35, 35}, {99, 50}, {0, 20}};
    soldier->battle.target = goblin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        board->battleGold = 0;
        services.calls.clear();
        board->random.script({c.scripted});
        draws.clear();
        board->stealCoin(soldier);
        EXPECT_EQ(draws, std::vector<std::string> {"20..50"});
        EXPECT_EQ(board->battleGold, c.taken);
        EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_stealCoin.wav"});
    }
    // Nothing from the fallen: no draw, no coins, no display.
    goblin->alive = false;
    board->battleGold = 0;
    services.calls.clear();
    draws.clear();
    board->stealCoin(soldier);
    EXPECT_EQ(board->battleGold, 0);
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(sounds().empty());
    goblin->alive = true;
}

TEST_F(SupportEffectsTest, TheCoinShowsOverTheRobbedUnit)
{
    soldier->battle.target = goblin;
    board->random.script({42});
    board->stealCoin(soldier);
    ember::Node* coin = goblin->battle.coinBubble;
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getPosition(), goblin->getPosition() + ember::Vec2(0.0f, 120.0f));
    EXPECT_EQ(coin->getLocalZOrder(), static_cast<int>(8000.0f - goblin->getPosition().y));
    EXPECT_EQ(board->battleGold, 42);
}

} // namespace
